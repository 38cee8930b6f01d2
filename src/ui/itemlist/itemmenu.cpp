/*
 * Shows the popup menu of one list line and carries out what was chosen there. trackItemMenu only
 * returns a command number and changes no item; the four item actions then go through
 * runItemAction, which hands the store's answer to tellItemChange, so a change that failed or was
 * stored in part is told in one place. Edit, Copy and Show Whole Text each read the line again
 * through editableItemText and do nothing when it gives no text. Dialogs run from here can outlast
 * the program's wish to close, which editInPlace checks before it touches the store again.
 */
#include "ui/itemlist/itemmenu.h"

#include "core/textcut.h"
#include "i18n/accessibletexts.h"
#include "i18n/commandtexts.h"
#include "i18n/findtexts.h"
#include "i18n/messagetexts.h"
#include "i18n/strings.h"
#include "i18n/undotexts.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/store.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/kit/popupmenu.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Completed leaves the switch and shares the return below it, so a value is returned on every
// path. With no default case, a compiler that checks enum switches can point out an action added
// later without a text.
UndoText undoTextOf(UndoAction action)
{
    switch (action) {
    case UndoAction::MoveToEnd:
        return UndoText::MoveToEnd;
    case UndoAction::Archive:
        return UndoText::Archive;
    case UndoAction::RenameAndMove:
        return UndoText::RenameAndMove;
    case UndoAction::Add:
        return UndoText::Add;
    case UndoAction::Edit:
        return UndoText::Edit;
    case UndoAction::Completed:
        break;
    }
    return UndoText::Completed;
}

// The undo entry never makes the menu wider than its four actions make it
// (it is as wide as the screen on a small display): a longer text is cut
// with an ellipsis and shown whole as the entry's tip.
void addUndoEntry(QMenu &menu, const QString &text)
{
    // Only the actions already in the menu are measured, so this has to be called after they are
    // added. Mnemonic marks are taken out first because they are not drawn as characters and would
    // make the width too large.
    const QFontMetrics metrics(menu.font());
    int widest = 0;
    for (const QAction *action : menu.actions())
        widest = std::max(widest, metrics.horizontalAdvance(withoutMnemonic(action->text())));
    menu.addSeparator();
    // elidedText gives the text back unchanged when it fits, which is why comparing the two
    // strings below is enough to know that it was cut.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, widest);
    QAction *entry = menu.addAction(shown);
    entry->setData(ItemUndo);
    if (shown != text) {
        // A QMenu shows no tips for its entries unless told to, so they are switched on here, only
        // when there is a cut text to show.
        entry->setToolTip(text);
        menu.setToolTipsVisible(true);
    }
}

}  // namespace

int trackItemMenu(Store &store, QWidget *owner, QPoint globalPoint, int line)
{
    static constexpr std::array<std::pair<int, StringId>, 4> entries {{
        {ItemCompleted, Text::Completed},
        {ItemMoveToEnd, Text::MoveToEnd},
        {ItemArchive, Text::Archive},
        {ItemRenameAndMove, Text::RenameAndMove},
    }};
    // The command number travels in each action's data, so the choice never depends on the label,
    // which changes with the language.
    QMenu menu(owner);
    menu.setObjectName(QStringLiteral("itemMenu"));
    for (const auto &[command, text] : entries)
        menu.addAction(getString(text))->setData(command);
    if (editableItemText(store, line)) {
        menu.addAction(commandText(CommandText::Edit))->setData(ItemEdit);
        menu.addAction(commandText(CommandText::Copy))->setData(ItemCopy);
        menu.addAction(accessibleText(AccessibleText::ShowWholeText))->setData(ItemShowWholeText);
    }
    // Comes after Edit, Copy and Show Whole Text, so their widths count too when the undo text is
    // cut.
    if (const std::optional<UndoAction> undo = nextUndoAction(store))
        addUndoEntry(menu, undoText(undoTextOf(*undo)));
    menu.addSeparator();
    menu.addAction(getString(Text::RecurringList))->setData(ItemRecurringList);
    menu.addAction(findText(FindText::Find))->setData(ItemFind);
    // A menu closed without a choice gives null, which becomes ItemMenuDismissed (0).
    const QAction *chosen = execPopupMenu(menu, globalPoint);
    return chosen ? chosen->data().toInt() : ItemMenuDismissed;
}

// ItemCompleted has no case of its own and is answered by the default, as is any number that is no
// item action; ask only for the four actions.
UndoAction undoActionOf(int command)
{
    switch (command) {
    case ItemMoveToEnd:
        return UndoAction::MoveToEnd;
    case ItemArchive:
        return UndoAction::Archive;
    case ItemRenameAndMove:
        return UndoAction::RenameAndMove;
    default:
        return UndoAction::Completed;
    }
}

void runItemAction(Store &store, QWidget *screen, int command, int line, int project)
{
    // Stays NoItem for a command that is none of the four, such as ItemFind (6), and
    // tellItemChange then shows nothing.
    ItemChange change = ItemChange::NoItem;
    switch (command) {
    case ItemCompleted:
        change = removeString(store, line, project, 0);
        break;
    case ItemMoveToEnd:
        change = removeString(store, line, project, 1);
        break;
    case ItemArchive:
        change = archiveListItem(store, line, project);
        break;
    case ItemRenameAndMove:
        change = renameAndMove(store, screen, line, project);
        break;
    default:
        break;
    }
    tellItemChange(screen, change);
}

// Without a held text there is no line to act on, and nothing to mark changed:
// a text marked changed that is not held could never be written back. The
// marker line is no item: a selection left on it (after a write-back dropped
// the lines around it) must not turn it into one. An item whose completion
// could not be written to the history is not offered for entry again.
ItemChange renameAndMove(Store &store, QWidget *screen, int line, int project)
{
    if (!listTextHeld(store) || line == store.list.markerLine)
        return ItemChange::NoItem;
    ItemChange change = ItemChange::NoItem;
    const std::optional<QString> item = getListItem(store, line);
    if (item && !item->isEmpty() && !item->startsWith(DoneMark)) {
        // The text was read into `item` before this call strikes the line through, so the dialog
        // is filled with the item as it stood before.
        change = removeString(store, line, project, 0);
        if (itemChanged(change))
            openScreen<EntryDialog>(store, screen, project, prefillFor(*item));
    }
    store.list.listDirty = 1;
    return change;
}

void tellItemChange(QWidget *screen, ItemChange change)
{
    // Count is only a starting value: each case that reaches the message box sets a real text, and
    // the others return.
    MessageText text = MessageText::Count;
    switch (change) {
    case ItemChange::ArchiveNotWritten:
        text = MessageText::ItemNotArchived;
        break;
    case ItemChange::HistoryNotWritten:
        text = MessageText::ItemNotChanged;
        break;
    case ItemChange::MadeWithoutHistory:
        text = MessageText::ArchivedWithoutHistory;
        break;
    case ItemChange::Made:
    case ItemChange::NoItem:
        return;
    }
    showMessage(screen, QStringLiteral("Zorvane"), messageText(text), QMessageBox::Warning);
}

bool editInPlace(Store &store, QWidget *screen, int line, int project)
{
    const std::optional<QString> text = editableItemText(store, line);
    if (!text)
        return false;
    // The step is begun before the dialog can change the line and finished after it has closed, so
    // it spans the whole edit.
    const UndoStepStart step = beginUndoStep(store, UndoAction::Edit, project, line);
    EntryDialog dialog(store, screen, project, *text, line);
    runModal(&dialog);
    // The dialog's loop may end because the program is closing; the step is then left unfinished
    // and no message box is opened.
    if (programIsClosing())
        return false;
    finishUndoStep(store, step);
    tellItemChange(screen, dialog.itemChange());
    return dialog.itemChange() == ItemChange::Made;
}

void showWholeItemText(Store &store, QWidget *screen, int line)
{
    if (const std::optional<QString> text = editableItemText(store, line))
        showMessage(screen, accessibleText(AccessibleText::WholeText), *text,
                    QMessageBox::Information);
}

bool copyItemText(Store &store, int line)
{
    const std::optional<QString> text = editableItemText(store, line);
    if (!text)
        return false;
    QGuiApplication::clipboard()->setText(*text);
    return true;
}

QString prefillFor(const QString &line)
{
    return cutToUnits(line, PrefillMaxUnits);
}
