/*
 * Lets the user add, change and remove the recurring items of one project. Menu entries, row
 * signals, the shortcut and the header zone all end in command(), which picks addItem(),
 * changeItem() or removeItem(). Each of these collects the user's answers first and then hands a
 * small function to changeFile(), which applies it to a fresh read of the items, saves them and
 * updates the rows. The project is remembered by its key, from which the index is looked up again
 * before the items are read. openRecurringList() runs the screen and afterwards adds what is due.
 */
#include "ui/recurring/recurringscreen.h"

#include "core/clock.h"
#include "i18n/accessibletexts.h"
#include "i18n/recurringtexts.h"
#include "i18n/strings.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"
#include "store/store.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/frame.h"
#include "ui/kit/headerbutton.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/kit/popupmenu.h"
#include "ui/recurring/periodpicker.h"
#include "ui/recurring/recurringrows.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>

namespace {

constexpr int AddZoneUnits = 40;

// lastAdded is left out, so an item is still recognised after that value has moved on. Unreadable
// items match nothing, not even themselves, so changing or removing an item does not touch them.
bool sameItem(const RecurringItem &a, const RecurringItem &b)
{
    return a.readable() && b.readable() && a.period == b.period && a.text == b.text;
}

}  // namespace

RecurringScreen::RecurringScreen(Store &store, int project, QWidget *parent)
    : Screen(parent), store_(store), project_(project), key_(store.keyOf(project)),
      rows_(new RecurringRows(this)), menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("recurringScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusProxy(rows_);
    menu_->setObjectName(QStringLiteral("recurringMenu"));
    const std::pair<int, RecurringText> entries[] = {{CommandAdd, RecurringText::Add},
                                                     {CommandChange, RecurringText::Change},
                                                     {CommandRemove, RecurringText::Remove}};
    for (const auto &[id, text] : entries) {
        QAction *action = menu_->addAction(recurringText(text));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, commandId = id] { command(commandId); });
    }
    // The selection may have moved since the menu was last open, so the entries are enabled afresh
    // each time. Add needs no item and stays enabled.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        const bool onItem = rows_->item(rows_->selectedRow()) != nullptr;
        for (QAction *action : menu_->actions()) {
            if (action->data().toInt() != CommandAdd)
                action->setEnabled(onItem);
        }
    });
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { command(CommandAdd); });
    connect(rows_, &RecurringRows::rowActivated, this, [this] { command(CommandChange); });
    connect(rows_, &RecurringRows::addRequested, this, [this] { command(CommandAdd); });
    connect(rows_, &RecurringRows::removeRequested, this, [this] { command(CommandRemove); });
    connect(rows_, &RecurringRows::menuRequested, this, &RecurringScreen::showMenu);
    auto *add = new HeaderButtonAccess(this, recurringText(RecurringText::Add),
                                       [this] { command(CommandAdd); });
    add->setObjectName(QStringLiteral("addRecurringButton"));
    reload();
    rows_->selectRow(rows_->itemCount() > 0 ? 0 : -1);
}

Screen::SoftKey RecurringScreen::leftSoftKey() const
{
    return doneSoftKey(QStringLiteral("Esc"));
}

Screen::SoftKey RecurringScreen::rightSoftKey() const
{
    return {recurringText(RecurringText::Menu), 0, menu_, {}};
}

QString RecurringScreen::title() const
{
    // The name is looked up by key on each call, so a renamed project shows its new name at the
    // next paint; without a record the name part is empty.
    const ProjectRecord *record = store_.projectRecord(store_.projectIndexOf(key_));
    const QString name = record ? record->nameString() : QString();
    return name + QStringLiteral(" - ") + recurringText(RecurringText::Title);
}

void RecurringScreen::command(int id)
{
    // A command can still arrive after the screen has finished, such as the queued one from
    // mouseReleaseEvent(), and is dropped here.
    if (isFinished())
        return;
    switch (id) {
    case CommandAdd:
        addItem();
        return;
    case CommandChange:
        changeItem();
        return;
    case CommandRemove:
        removeItem();
        return;
    case CommandOk:
        Screen::command(CommandDone);
        return;
    default:
        Screen::command(id);
        return;
    }
}

void RecurringScreen::followChanges()
{
    if (!isFinished())
        reload();
    update();
}

void RecurringScreen::reload()
{
    project_ = store_.projectIndexOf(key_);
    // A failed read shows as an empty list.
    rows_->setItems(readRecurringItems(store_, project_).value_or(std::vector<RecurringItem> {}));
}

template<typename Change> bool RecurringScreen::changeFile(Change &&change)
{
    project_ = store_.projectIndexOf(key_);
    std::optional<std::vector<RecurringItem>> items = readRecurringItems(store_, project_);
    // The steps depend on this order, and the first one to fail stops the rest: without items
    // nothing is changed, and a change that returns false is not saved. The rows then go back to
    // what the file holds, and the message appears only if the items had been read.
    if (!items || !change(*items) || !saveRecurringItems(store_, project_, *items)) {
        reload();
        if (items)
            tellNotSaved();
        return false;
    }
    rows_->setItems(*items);
    return true;
}

void RecurringScreen::tellNotSaved()
{
    showMessage(this, QStringLiteral("Zorvane"),
                recurringText(RecurringText::NotSaved)
                    .arg(projectFilePath(store_, project_, RecurringSuffix)),
                QMessageBox::Warning);
}

void RecurringScreen::addItem()
{
    EntryDialog entry(store_, this, EntryTextOnly);
    // A modal dialog can also end because the program is closing, so this is asked after each one
    // before anything is saved. An empty text counts as giving up.
    if (runModal(&entry) == CommandCancel || programIsClosing() || entry.enteredText().isEmpty())
        return;
    PeriodPicker picker(RecurringPeriod {});
    if (runModal(&picker) != CommandOk || programIsClosing())
        return;
    RecurringItem item;
    item.period = picker.period();
    item.text = entry.enteredText();
    item.lastAdded = startingLastAdded(item.period, localNow().date());
    if (changeFile([&](std::vector<RecurringItem> &items) {
            // A duplicate still returns true: the list is saved as it was and the existing row
            // gets selected below. Returning false would bring up the message that saving failed.
            if (std::any_of(items.begin(), items.end(),
                            [&](const RecurringItem &old) { return sameItem(old, item); }))
                return true;  // it is there already
            items.push_back(item);
            return true;
        })) {
        // The row is found by content, because the rows leave out unreadable items: if the first
        // item of the file is unreadable, the second one is row 0.
        for (int row = 0; row < rows_->itemCount(); ++row) {
            if (sameItem(*rows_->item(row), item))
                rows_->selectRow(row);
        }
    }
    rows_->setFocus(Qt::OtherFocusReason);
}

void RecurringScreen::changeItem()
{
    const RecurringItem *shown = rows_->item(rows_->selectedRow());
    if (!shown)
        return;
    // A copy is needed, as shown points into the rows' own list and a reload while the dialogs are
    // open would leave it dangling.
    const RecurringItem old = *shown;
    EntryDialog entry(store_, this, EntryTextOnly, old.text);
    if (runModal(&entry) == CommandCancel || programIsClosing() || entry.enteredText().isEmpty())
        return;
    PeriodPicker picker(old.period);
    if (runModal(&picker) != CommandOk || programIsClosing())
        return;
    // Starting from the old item keeps its lastAdded when only the text changes.
    RecurringItem changed = old;
    changed.text = entry.enteredText();
    changed.period = picker.period();
    // A new period starts afresh, but what was added already is not added again.
    if (changed.period != old.period)
        changed.lastAdded =
            std::max(old.lastAdded, startingLastAdded(changed.period, localNow().date()));
    changeFile([&](std::vector<RecurringItem> &items) {
        // The file may have changed while the dialogs were open, so the item is looked for by its
        // old content and not by its row. Only the first match is replaced, in its place, which
        // keeps the order.
        const auto at = std::find_if(items.begin(), items.end(), [&](const RecurringItem &item) {
            return sameItem(item, old);
        });
        if (at == items.end())
            items.push_back(changed);  // removed elsewhere meanwhile: the change brings it back
        else
            *at = changed;
        return true;
    });
    rows_->setFocus(Qt::OtherFocusReason);
}

void RecurringScreen::removeItem()
{
    const RecurringItem *shown = rows_->item(rows_->selectedRow());
    if (!shown)
        return;
    const RecurringItem old = *shown;
    // No is the default button, so a hasty Return removes nothing.
    const QMessageBox::StandardButton answer = showMessage(
        this, QStringLiteral("Zorvane"), recurringText(RecurringText::RemoveQuestion).arg(old.text),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || programIsClosing())
        return;
    changeFile([&](std::vector<RecurringItem> &items) {
        // Equal items are all erased together. If the item has already gone from the file, nothing
        // is erased and the save still counts as a success.
        std::erase_if(items, [&](const RecurringItem &item) { return sameItem(item, old); });
        return true;
    });
    rows_->setFocus(Qt::OtherFocusReason);
}

void RecurringScreen::showMenu(QPoint globalPoint)
{
    // The chosen action's own connection runs its command.
    execPopupMenu(*menu_, globalPoint);
}

QRect RecurringScreen::addZone() const
{
    const int right = width();
    // A QRect made from two points includes both corners, hence the - 1: a band 40 pixels high
    // covers y from 0 to 39.
    return QRect(QPoint(right - ScaleX(AddZoneUnits), 0), QPoint(right, headerBandHeight() - 1));
}

void RecurringScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    paintHeaderBand(painter, width(), width(), title(), HeaderBandUnits, HeaderButtonNone,
                    HeaderButtonShown);
}

void RecurringScreen::resizeEvent(QResizeEvent *)
{
    const int header = headerBandHeight();
    // The height is held at 0 when the window is lower than the header band.
    rows_->setGeometry(0, header, width(), std::max(0, height() - header));
    // The button is not kept in a member, so it is found by its type among the direct children; it
    // must stay one of them to follow the painted band.
    if (auto *add = findChild<HeaderButtonAccess *>(QString(), Qt::FindDirectChildrenOnly))
        add->setGeometry(addZone());
}

void RecurringScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && addZone().contains(event->position().toPoint()))
        QMetaObject::invokeMethod(
            this, [this] { command(CommandAdd); }, Qt::QueuedConnection);
}

bool openRecurringList(Store &store, int project)
{
    // The key is taken before the screen opens, because the index passed in may no longer fit once
    // it has closed.
    const QString key = store.keyOf(project);
    openScreen<RecurringScreen>(store, project);
    if (programIsClosing())
        return false;
    const int now = store.projectIndexOf(key);
    // The project may have gone while its list was open, and then there is nothing to add to.
    if (now == NoProject)
        return false;
    const RecurringAdded added = addDueRecurringItems(store, now, localNow().date());
    // The full save runs only when the in-place save returns false, and neither runs if the table
    // is not marked as changed. The result tells whether items were added, not whether the save
    // worked.
    if (added.added > 0 && store.table.projectsDirty && !saveTableChangeInPlace(store))
        saveProjectData(store);
    return added.added > 0;
}
