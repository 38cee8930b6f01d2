/*
 * Turns the flags set in app().trouble into warning boxes, one after another in a fixed order:
 * unreadable table, unsaved table, unstored settings. With no flag set it shows nothing.
 */
#include "ui/projectlist/storetrouble.h"

#include "core/appcontext.h"
#include "core/datapaths.h"
#include "core/settings.h"
#include "i18n/messagetexts.h"
#include "ui/kit/messagebox.h"

namespace {

void tell(QWidget *owner, const QString &text)
{
    showMessage(owner, QStringLiteral("Zorvane"), text, QMessageBox::Warning);
}

}  // namespace

void tellStoreTrouble(QWidget *owner)
{
    StoreTrouble &trouble = app().trouble;
    if (trouble.unreadableTableToTell) {
        // Each flag is cleared before its box opens, so a call made while the box is up does not
        // tell the same trouble twice.
        trouble.unreadableTableToTell = false;
        tell(
            owner,
            messageText(MessageText::TableUnreadable)
                .arg(fileProblemText(trouble.unreadableTable), dataFilePath(ProjectTableFileName)));
    }
    if (trouble.tableSaveFailureToTell) {
        trouble.tableSaveFailureToTell = false;
        tell(owner, messageText(MessageText::TableNotSaved));
    }
    if (trouble.settingsNotStoredToTell) {
        trouble.settingsNotStoredToTell = false;
        tell(owner, messageText(MessageText::SettingsNotStored).arg(settingsStore()->fileName()));
    }
}
