/*
 * Shows pending store and settings failures as warning boxes, in the fixed order unreadable table,
 * failed table save, unstored settings.
 */
#include "ui/projectlist/storetrouble.h"

#include "core/datapaths.h"
#include "core/settings.h"
#include "i18n/messagetexts.h"
#include "store/store.h"
#include "ui/kit/messagebox.h"

namespace {

void tell(QWidget *owner, const QString &text)
{
    showMessage(owner, QStringLiteral("Zorvane"), text, QMessageBox::Warning);
}

}  // namespace

void tellStoreTrouble(QWidget *owner, Store &store, Settings &settings)
{
    StoreTrouble &trouble = store.trouble;
    // In all three blocks the flag is cleared before the box opens, so a further call made while
    // the box is still up finds nothing left to tell.
    if (trouble.unreadableTableToTell) {
        trouble.unreadableTableToTell = false;
        tell(owner,
             messageText(MessageText::TableUnreadable)
                 .arg(fileProblemText(trouble.unreadableTable),
                      dataFilePath(store.dataDir, ProjectTableFileName)));
    }
    if (trouble.tableSaveFailureToTell) {
        trouble.tableSaveFailureToTell = false;
        tell(owner, messageText(MessageText::TableNotSaved));
    }
    if (settings.notStoredToTell) {
        settings.notStoredToTell = false;
        tell(owner, messageText(MessageText::SettingsNotStored).arg(settingsStore()->fileName()));
    }
}
