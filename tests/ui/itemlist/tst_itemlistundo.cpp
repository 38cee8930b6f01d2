#include "itemlistfixture.h"
#include "support/itemplace.h"
#include "support/testmain.h"

#include "i18n/strings.h"
#include "i18n/undotexts.h"
#include "store/undosteps.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/itemlist/itemlistgestures.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/kit/fonts.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/mnemonics.h"

#include <QClipboard>
#include <QLineEdit>

using namespace testsupport;
using namespace Qt::StringLiterals;

// Lets QTest hold an UndoKey in a data column and QFETCH read it back through the meta type
// system.
Q_DECLARE_METATYPE(UndoKey)

namespace {

// An index without an item gives an empty string, so a comparison with the expected text fails
// with a message instead of the test reading a missing value.
QString line(Store &store, int index)
{
    return getListItem(store, index).value_or(QString());
}

// Chooses `command` from the item menu opened on the selected row.
void chooseFromItemMenu(ItemRows *rows, int command)
{
    // The handler has to wait before Return is pressed, because that key opens the menu. It holds
    // the command by value and so does not depend on this function's locals.
    onNextMenu([command](QMenu *menu) { chooseMenuCommand(menu, command); });
    QTest::keyClick(rows, Qt::Key_Return);
}

// The key goes to the rows widget itself, so the test covers its key handling and not just the
// undo functions of the store.
void pressUndo(ItemRows *rows)
{
    QTest::keyClick(rows, Qt::Key_Z, Qt::ControlModifier);
}

// A snapshot that QCOMPARE can check in one step: the defaulted comparison covers all four
// numbers, so a single wrong counter fails the test.
struct Counters {
    int open, total, today, actions;
    bool operator==(const Counters &) const = default;
};

// Copies the numbers out of the project record and the page state. A snapshot taken before an
// action therefore stays as it was while the store changes.
Counters countersOf(ItemListFixture &fixture)
{
    const ProjectRecord &record = fixture.record();
    return {record.openCount, record.completedTotal, record.completedToday,
            fixture.store().page.pageActions};
}

}  // namespace

class ItemListUndoTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of the tests. The resolution is pinned before the fonts are made, so the
    // fonts are created under the fixed 96 dpi.
    void initTestCase()
    {
        pinDisplayDpi(96, 96);
        makeFonts();
    }
    // Runs before each test and each data row, so messages logged by one do not show up in the
    // next.
    void init() { messageLog().clear(); }
    // Runs even when a failed check has left the test early, so polls still pending then do not
    // act on the next test.
    void cleanup() { cancelPolls(); }

    void undoKeysAreCtrlZAndForRedoCtrlShiftZOrCtrlY_data();
    void undoKeysAreCtrlZAndForRedoCtrlShiftZOrCtrlY();
    void keysTakeTheActionBackAndDoItAgain_data();
    void keysTakeTheActionBackAndDoItAgain();
    void undoShowsTheItemsPageAndRowAgain();
    void itemMenuEndsWithUndoOfTheLastStep();
    void undoEntryIsNoWiderThanTheActions();
    void addingIsUndoneAndTheStepsEndWhenTheScreenCloses();
    void undoKeyIsNoRepeatedKeyOnTheLastRow();
    void editPutsTheTextWhereTheItemStands_data();
    void editPutsTheTextWhereTheItemStands();
    void escapeOrTheSameTextLeavesTheItemAsItWas_data();
    void escapeOrTheSameTextLeavesTheItemAsItWas();
    void markerLineIsNeitherEditedNorCopied();
    void copyPutsTheTextWithoutMarksOnTheClipboard_data();
    void copyPutsTheTextWithoutMarksOnTheClipboard();
};

void ItemListUndoTest::undoKeysAreCtrlZAndForRedoCtrlShiftZOrCtrlY_data()
{
    // QTest checks the type of a value against its column, which is why the key and modifier enums
    // are cast to int here and turned back in the test.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<UndoKey>("undo");
    const int ctrl = int(Qt::ControlModifier);
    const int shift = int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << UndoKey::Undo;
    // The keypad flag is ignored: Ctrl plus keypad still means undo.
    QTest::newRow("Ctrl+Z on the keypad")
        << int(Qt::Key_Z) << (ctrl | int(Qt::KeypadModifier)) << UndoKey::Undo;
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << (ctrl | shift) << UndoKey::Redo;
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << UndoKey::Redo;
    QTest::newRow("Z") << int(Qt::Key_Z) << 0 << UndoKey::None;
    // Further modifiers do count. Alt added to Ctrl+Z, or Shift added to Ctrl+Y, makes it a
    // different key that neither undoes nor redoes.
    QTest::newRow("Ctrl+Alt+Z") << int(Qt::Key_Z) << (ctrl | int(Qt::AltModifier)) << UndoKey::None;
    QTest::newRow("Ctrl+Shift+Y") << int(Qt::Key_Y) << (ctrl | shift) << UndoKey::None;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << UndoKey::None;
}

void ItemListUndoTest::undoKeysAreCtrlZAndForRedoCtrlShiftZOrCtrlY()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(UndoKey, undo);
    QCOMPARE(undoKeyOf(key, Qt::KeyboardModifiers(modifiers)), undo);
}

void ItemListUndoTest::keysTakeTheActionBackAndDoItAgain_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("redoKey");
    QTest::addColumn<int>("redoModifiers");
    const int ctrl = int(Qt::ControlModifier);
    // All three commands strike the item where it stands, so the test can expect "^a3" for each;
    // what else they change is compared through snapshots.
    QTest::newRow("Completed, Ctrl+Shift+Z")
        << int(ItemCompleted) << int(Qt::Key_Z) << (ctrl | int(Qt::ShiftModifier));
    QTest::newRow("Move to End, Ctrl+Y") << int(ItemMoveToEnd) << int(Qt::Key_Y) << ctrl;
    QTest::newRow("Archive, Ctrl+Y") << int(ItemArchive) << int(Qt::Key_Y) << ctrl;
}

void ItemListUndoTest::keysTakeTheActionBackAndDoItAgain()
{
    QFETCH(int, command);
    QFETCH(int, redoKey);
    QFETCH(int, redoModifiers);
    ItemListFixture fixture(listLines(0, 5), 3);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    const Counters before = countersOf(fixture);
    // Archive is one of the commands, so undo has to bring the archive file back byte for byte.
    // For the other commands the same check shows that the file was left alone.
    const QByteArray archiveBefore = readBytes(fixture.archivePath());
    chooseFromItemMenu(fixture.rows(), command);
    QCOMPARE(line(store, 3), QStringLiteral("^a3"));
    const Counters done = countersOf(fixture);
    // The end of the list after the action depends on the command. It is recorded here, so redo
    // must reach the same state and not merely strike the item again.
    const QString lastDone = lastItem(store);

    pressUndo(fixture.rows());

    QCOMPARE(line(store, 3), QStringLiteral("a3"));
    QCOMPARE(lastItem(store), QStringLiteral("a5"));
    QCOMPARE(countersOf(fixture), before);
    QCOMPARE(readBytes(fixture.archivePath()), archiveBefore);
    QCOMPARE(fixture.rows()->selection(), 2);
    QCOMPARE(fixture.record().currentLine, 3);

    QTest::keyClick(fixture.rows(), Qt::Key(redoKey), Qt::KeyboardModifiers(redoModifiers));

    QCOMPARE(line(store, 3), QStringLiteral("^a3"));
    QCOMPARE(lastItem(store), lastDone);
    QCOMPARE(countersOf(fixture), done);
}

void ItemListUndoTest::undoShowsTheItemsPageAndRowAgain()
{
    ItemListFixture fixture(listLines(0, 20), 3);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    chooseFromItemMenu(fixture.rows(), ItemCompleted);
    QTest::keyClick(fixture.rows(), Qt::Key_PageDown);
    QCOMPARE(store.page.currentPage, 1);
    QCOMPARE(fixture.record().currentLine, 8);
    // The undo comes after the first-row timer, which selects row 0 once more
    // and so records its line again: wiped here, the record shows when it has run.
    fixture.record().currentLine = -1;
    // QTRY_COMPARE keeps the event loop running until the value is 8, which lets the timer fire. A
    // plain QCOMPARE would see -1 and fail at once.
    QTRY_COMPARE(fixture.record().currentLine, 8);

    pressUndo(fixture.rows());

    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(fixture.rows()->selection(), 2);
    QCOMPARE(fixture.record().currentLine, 3);
    QCOMPARE(line(store, 3), QStringLiteral("a3"));
}

void ItemListUndoTest::itemMenuEndsWithUndoOfTheLastStep()
{
    ItemListFixture fixture(listLines(0, 5), 2);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    chooseFromItemMenu(fixture.rows(), ItemMoveToEnd);

    QStringList texts;
    // The texts are collected while the menu is open. Separators become "|" so their places can be
    // checked, and mnemonics are removed so the texts match undoText.
    onNextMenu([&](QMenu *menu) {
        for (const QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("|")
                                            : withoutMnemonic(action->text()));
        chooseMenuCommand(menu, ItemUndo);
    });
    QTest::keyClick(fixture.rows(), Qt::Key_Return);

    // The undo entry follows the item's entries (the four actions, Edit,
    // Copy...) behind a separator; only "Recurring List" and "Find" come after it.
    const qsizetype undo = texts.indexOf(undoText(UndoText::MoveToEnd));
    // indexOf gives -1 when the entry is missing, so this check comes before undo is used as an
    // offset. With undo at 7, for example, the separator is at 6, "Recurring List" at 9, "Find" at
    // 10 and the size is 11.
    QVERIFY(undo >= 6);
    QCOMPARE(texts.value(4), QStringLiteral("Edit"));
    QCOMPARE(texts.value(5), QStringLiteral("Copy"));
    QCOMPARE(texts.value(undo - 1), QStringLiteral("|"));
    QCOMPARE(texts.size(), undo + 4);
    QCOMPARE(texts.value(undo + 2), QStringLiteral("Recurring List"));
    QCOMPARE(texts.value(undo + 3), QStringLiteral("Find"));
    QCOMPARE(line(store, 2), QStringLiteral("a2"));
    QCOMPARE(lastItem(store), QStringLiteral("a5"));
    // Taking back is no item action: the pass counts none.
    QCOMPARE(store.page.pageActions, 0);
    // The step has moved from the undo side to the redo side and is not lost.
    QCOMPARE(undoStepCount(store), 0);
    QCOMPARE(nextRedoAction(store), UndoAction::MoveToEnd);
}

void ItemListUndoTest::undoEntryIsNoWiderThanTheActions()
{
    ItemListFixture fixture(listLines(0, 5), 2);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    // "Rückgängig: Umbenennen und verschieben", no language file for the rest
    setInterfaceLanguage(1, store.dataDir);
    // Escape closes the dialog that this command opens, and the action still leaves a step, whose
    // long text is what the menu has to fit in.
    onNextEntryDialog([](EntryDialog *dialog) { QTest::keyClick(dialog->edit(), Qt::Key_Escape); });
    chooseFromItemMenu(fixture.rows(), ItemRenameAndMove);

    int widestAction = 0;
    int undoWidth = 0;
    QString undoEntry;
    QString undoTip;
    // Widths are measured in the menu's own font, with the undo entry kept apart from the widest
    // of the others.
    onNextMenu([&](QMenu *menu) {
        const QFontMetrics metrics(menu->font());
        for (const QAction *action : menu->actions()) {
            const int width = metrics.horizontalAdvance(withoutMnemonic(action->text()));
            if (action->data().toInt() == ItemUndo) {
                undoWidth = width;
                undoEntry = withoutMnemonic(action->text());
                undoTip = action->toolTip();
            } else {
                widestAction = std::max(widestAction, width);
            }
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::keyClick(fixture.rows(), Qt::Key_Return);

    // Without an undo entry undoWidth would stay 0 and the width check would pass, so the text is
    // checked first. The ellipsis (U+2026) at the end shows that it was shortened; the tooltip
    // keeps the full text.
    QVERIFY(undoEntry.startsWith(QStringLiteral("Rückgängig")));
    QVERIFY(undoEntry.endsWith(QChar(0x2026)));
    QVERIFY(undoWidth <= widestAction);
    QCOMPARE(undoTip, undoText(UndoText::RenameAndMove));
    // The language is set by a free function and not through the fixture, so it is put back before
    // the next test runs.
    setInterfaceLanguage(0, store.dataDir);
}

void ItemListUndoTest::addingIsUndoneAndTheStepsEndWhenTheScreenCloses()
{
    ItemListFixture fixture(listLines(0, 2), 1);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    const int openBefore = fixture.record().openCount;
    onNextEntryDialog([](EntryDialog *entry) {
        QTest::keyClicks(entry->edit(), QStringLiteral("new item"));
        QTest::keyClick(entry->edit(), Qt::Key_Return);
    });
    // The item is expected in the list as soon as the command returns, so the dialog has been
    // filled in and closed by then.
    fixture.screen->command(CommandAddItem);
    QCOMPARE(lastItem(store), QStringLiteral("new item"));
    QCOMPARE(fixture.record().openCount, openBefore + 1);

    pressUndo(fixture.rows());
    QCOMPARE(lastItem(store), QStringLiteral("a2"));
    QCOMPARE(fixture.record().openCount, openBefore);
    QCOMPARE(fixture.record().currentLine, 1);
    // Redo puts the item back before the screen closes, so the file compared at the end has to
    // contain it.
    QTest::keyClick(fixture.rows(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(lastItem(store), QStringLiteral("new item"));

    fixture.screen->command(CommandDone);
    QVERIFY(fixture.screen->isFinished());
    // Closing the screen ends both directions: neither the addition nor its undo can be reached
    // afterwards.
    QCOMPARE(undoStepCount(store), 0);
    QCOMPARE(redoStepCount(store), 0);
    QCOMPARE(readBytes(fixture.listPath()),
             writtenListFile({QStringLiteral("-----"), QStringLiteral("a1"), QStringLiteral("a2"),
                              QStringLiteral("new item")}));
}

void ItemListUndoTest::undoKeyIsNoRepeatedKeyOnTheLastRow()
{
    ItemListFixture fixture(listLines(0, 20), 7);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    // Row 6 is the last of the seven rows on page 0, where a repeated key could turn the page.
    QCOMPARE(fixture.rows()->selection(), 6);
    chooseFromItemMenu(fixture.rows(), ItemCompleted);

    QTest::keyClick(fixture.rows(), Qt::Key_Down);  // the last row: the first press turns nothing
    pressUndo(fixture.rows());
    // With an undo in between, this Down has to count as a first press again and leave the page
    // alone. The first undo used up the single step; the two that follow come back to back with
    // nothing to take back and must not turn the page either.
    QTest::keyClick(fixture.rows(), Qt::Key_Down);
    pressUndo(fixture.rows());
    pressUndo(fixture.rows());

    QCOMPARE(store.page.currentPage, 0);
    QCOMPARE(line(store, 7), QStringLiteral("a7"));
}

// An item edited in place, struck this session, marked for review in the
// file or struck there: the text changes where it stands, the mark and every
// counter stay, the history says what it was and is; Undo and Redo take it
// back and do it again, each with its history line; Done writes it in place.
void ItemListUndoTest::editPutsTheTextWhereTheItemStands_data()
{
    QTest::addColumn<QString>("item");
    // Tells an item struck in this session from one already struck in the file: both start with
    // "^" when the edit begins, but only the first has an undo step behind it.
    QTest::addColumn<bool>("strikeFirst");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QString>("edited");
    QTest::newRow("open, F2") << "a3" << false << false << "a3 fixed";
    QTest::newRow("struck here, the menu") << "a3" << true << true << "^a3 fixed";
    QTest::newRow("review mark in the file, F2")
        << u"\u00B1a3"_s << false << false << u"\u00B1a3 fixed"_s;
    QTest::newRow("done in the file, the menu") << "^a3" << false << true << "^a3 fixed";
}

void ItemListUndoTest::editPutsTheTextWhereTheItemStands()
{
    QFETCH(QString, item);
    QFETCH(bool, strikeFirst);
    QFETCH(bool, byMenu);
    QFETCH(QString, edited);
    QStringList lines = listLines(0, 5);
    lines[3] = item;
    ItemListFixture fixture(lines, 3);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    if (strikeFirst)
        chooseFromItemMenu(fixture.rows(), ItemCompleted);
    // Taken after the optional strike, so undoing the edit must lead back to "^a3" in that row and
    // not to "a3". The step count goes from 1 to 2 there and from 0 to 1 in the other rows.
    const QString before = line(store, 3);
    const Counters counters = countersOf(fixture);
    const int steps = undoStepCount(store);
    QString shown;
    onNextEntryDialog([&](EntryDialog *dialog) {
        shown = dialog->edit()->text();
        // End drops a selection and puts the cursor behind the text, so the typing is appended and
        // does not replace "a3".
        QTest::keyClick(dialog->edit(), Qt::Key_End);
        QTest::keyClicks(dialog->edit(), QStringLiteral(" fixed"));
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
    });
    if (byMenu)
        chooseFromItemMenu(fixture.rows(), ItemEdit);
    else
        QTest::keyClick(fixture.rows(), Qt::Key_F2);

    // Waits with the event loop running, since the edit need not be finished when the key press
    // returns. The handler writes to the local shown, which is read only after this.
    QTRY_COMPARE(line(store, 3), edited);
    QCOMPARE(shown, QStringLiteral("a3"));
    QCOMPARE(lastItem(store), QStringLiteral("a5"));
    QCOMPARE(countersOf(fixture), counters);
    QCOMPARE(fixture.record().currentLine, 3);
    QCOMPARE(nextUndoAction(store), UndoAction::Edit);
    QCOMPARE(undoStepCount(store), steps + 1);
    QString history = utf16Lines(readBytes(fixture.historyPath())).last();
    // The first 14 characters of the history line are not compared. What follows is a sign for the
    // kind of entry, then the old and the new text.
    QCOMPARE(history.mid(14), u"e a3 \u2192 a3 fixed"_s);

    pressUndo(fixture.rows());
    QCOMPARE(line(store, 3), before);
    QCOMPARE(countersOf(fixture), counters);
    history = utf16Lines(readBytes(fixture.historyPath())).last();
    // Undo adds a line of its own with a different sign but the texts in the same order; redo then
    // writes an "e" line again.
    QCOMPARE(history.mid(14), u"\u00AB a3 \u2192 a3 fixed"_s);
    QTest::keyClick(fixture.rows(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(line(store, 3), edited);
    QCOMPARE(utf16Lines(readBytes(fixture.historyPath())).last().mid(14),
             u"e a3 \u2192 a3 fixed"_s);

    // Written back, a done line goes; an open one is where it stood.
    fixture.screen->command(CommandDone);
    QVERIFY(fixture.screen->isFinished());
    const QStringList written = utf16Lines(readBytes(fixture.listPath()));
    // For a struck item mid(1) cuts off the "^", so "a3 fixed" is the text that must be gone from
    // the file. An open item, review mark included, is expected at index 3.
    if (edited.startsWith(QLatin1Char('^')))
        QVERIFY(!written.contains(edited.mid(1)));
    else
        QCOMPARE(written.value(3), edited);
}

void ItemListUndoTest::escapeOrTheSameTextLeavesTheItemAsItWas_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    // Two ways to change nothing: text is typed but dropped with Esc, or nothing is typed and the
    // dialog is confirmed.
    QTest::newRow("Esc") << " fixed" << int(Qt::Key_Escape);
    QTest::newRow("Done on the same text") << "" << int(Qt::Key_Return);
}

void ItemListUndoTest::escapeOrTheSameTextLeavesTheItemAsItWas()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    ItemListFixture fixture(listLines(0, 5), 2);
    Store &store = fixture.store();
    QVERIFY(fixture.open());
    const QByteArray history = readBytes(fixture.historyPath());
    bool opened = false;
    onNextEntryDialog([&](EntryDialog *dialog) {
        opened = true;
        QTest::keyClick(dialog->edit(), Qt::Key_End);
        QTest::keyClicks(dialog->edit(), typed);
        QTest::keyClick(dialog->edit(), Qt::Key(key));
    });
    QTest::keyClick(fixture.rows(), Qt::Key_F2);
    // The dialog must be seen open before it is seen closed. Without the first wait the second
    // would hold before the dialog appeared, and the checks below would pass without an edit
    // attempt.
    QTRY_VERIFY(opened);
    QTRY_VERIFY(!openEntryDialog());

    QCOMPARE(line(store, 2), QStringLiteral("a2"));
    QCOMPARE(undoStepCount(store), 0);
    // The list is not marked as changed either, and the history file gets no line.
    QVERIFY(!store.list.listDirty);
    QCOMPARE(readBytes(fixture.historyPath()), history);
}

void ItemListUndoTest::markerLineIsNeitherEditedNorCopied()
{
    // Here the heading line is at index 2 and is the selected one.
    ItemListFixture fixture(listLines(2, 5), 2);
    QVERIFY(fixture.open());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QStringList commands;
    onNextMenu([&](QMenu *menu) {
        // The data is compared as text because an action without data gives an empty string, while
        // toInt would give 0 and could look like a command number.
        for (const QAction *action : menu->actions())
            commands << action->data().toString();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::keyClick(fixture.rows(), Qt::Key_Return);
    // An empty list would satisfy both checks below, so the menu must have been read first.
    QTRY_VERIFY(!commands.isEmpty());
    QVERIFY(!commands.contains(QString::number(ItemEdit)));
    QVERIFY(!commands.contains(QString::number(ItemCopy)));

    QTest::keyClick(fixture.rows(), Qt::Key_F2);
    QTest::keyClick(fixture.rows(), Qt::Key_C, Qt::ControlModifier);
    // Gives a dialog that was queued by F2 the chance to open before its absence is checked.
    QCoreApplication::processEvents();
    QVERIFY(!openEntryDialog());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void ItemListUndoTest::copyPutsTheTextWithoutMarksOnTheClipboard_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("open, Ctrl+C") << "Call Anna" << false;
    QTest::newRow("review mark, the menu") << u"\u00B1Call Anna"_s << true;
    QTest::newRow("done, Ctrl+C") << "^Call Anna" << false;
}

void ItemListUndoTest::copyPutsTheTextWithoutMarksOnTheClipboard()
{
    QFETCH(QString, item);
    QFETCH(bool, byMenu);
    QStringList lines = listLines(0, 3);
    lines[2] = item;
    ItemListFixture fixture(lines, 2);
    QVERIFY(fixture.open());
    // The data rows expect the same clipboard text, so a leftover from the row before would pass
    // without a copy.
    QGuiApplication::clipboard()->clear();
    if (byMenu)
        chooseFromItemMenu(fixture.rows(), ItemCopy);
    else
        QTest::keyClick(fixture.rows(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Call Anna"));
    // The marks are left out of the copy only: the item keeps them in the list, and copying adds
    // no undo step.
    QCOMPARE(line(fixture.store(), 2), item);
    QCOMPARE(undoStepCount(fixture.store()), 0);
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// it the meta object that lists the test slots would be undefined when linking.
ZORVANE_TEST_MAIN_WIDGETS(ItemListUndoTest)
#include "tst_itemlistundo.moc"
