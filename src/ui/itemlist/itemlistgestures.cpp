#include "ui/itemlist/itemlistgestures.h"

#include "core/log.h"
#include "i18n/strings.h"
#include "store/store.h"
#include "store/undosteps.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/itemlist/gesturetarget.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/pagemodel/pagemodel.h"
#include "ui/recurring/recurringscreen.h"

#include <QMetaObject>

#include <cstdlib>

namespace {

constexpr int PressedLookMs = 250;
constexpr int FirstRowDelayMs = 50;

// Shared by all instances, so it outlives a screen: the first key on a newly opened list is
// compared with the last one on the list before.
int lastKey = 0;

bool askReviewQuestion(QWidget *owner)
{
    return showMessage(owner, QStringLiteral("Zorvane"), getString(Text::ReviewQuestion),
                       QMessageBox::Information,
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Keys that never count as the repeated key: those that turn the page
// themselves (one press would turn two pages), those that open the item menu,
// and modifiers (the Ctrl of Ctrl+N pressed twice to add two items).
bool keepsItsOwnMeaning(int key)
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Menu:
    case Qt::Key_F10:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

}  // namespace

StrokeEffect strokeEffect(int dx, int dy, qreal pixelRatio)
{
    // The sum of both distances counts, not the straight line: 3 across and 4 down make 7.
    if (std::abs(dx) + std::abs(dy) <= StrokeMinimumPixels)
        return StrokeEffect::Tap;
    // The limit is scaled to screen pixels like dx and dy. If ScaleX(35) is 35 and the ratio 2, it
    // is 70: a level stroke of -71 turns the page, one of -70 does nothing.
    const qreal beyond = ScaleX(35) * pixelRatio;
    if (std::abs(dx) > std::abs(dy)) {
        if (dx < -beyond)
            return StrokeEffect::PageForward;
        if (dx > beyond)
            return StrokeEffect::Back;
    }
    return StrokeEffect::Nothing;
}

UndoKey undoKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits, such as the keypad's, are dropped so that the exact comparisons below
    // still match.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Z && held == Qt::ControlModifier)
        return UndoKey::Undo;
    if ((key == Qt::Key_Z && held == (Qt::ControlModifier | Qt::ShiftModifier)) ||
        (key == Qt::Key_Y && held == Qt::ControlModifier))
        return UndoKey::Redo;
    return UndoKey::None;
}

bool inBackButtonZone(int x)
{
    return x >= 0 && x <= ScaleX(40);
}

bool inAddButtonZone(int x, int screenWidth)
{
    return x >= screenWidth - ScaleX(40) && x <= screenWidth;
}

// The screen is the parent, so this object and its timers go when the screen does.
ItemListGestures::ItemListGestures(GestureTarget *screen, ItemRows *rows)
    : QObject(screen), screen_(screen), rows_(rows)
{
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(PressedLookMs);
    connect(&pressTimer_, &QTimer::timeout, this, &ItemListGestures::endPressedLook);
    firstRowTimer_.setSingleShot(true);
    firstRowTimer_.setInterval(FirstRowDelayMs);
    connect(&firstRowTimer_, &QTimer::timeout, this, &ItemListGestures::selectFirstRow);
}

int ItemListGestures::lastListKey()
{
    return lastKey;
}

// An undo key counts as the last key pressed, so the key pressed before it
// does not turn the page as if pressed twice.
bool ItemListGestures::undoKey(int key, Qt::KeyboardModifiers modifiers)
{
    const UndoKey undo = undoKeyOf(key, modifiers);
    if (undo == UndoKey::None)
        return false;
    lastKey = key;
    if (undo == UndoKey::Undo)
        undoLast();
    else
        redoLast();
    return true;
}

void ItemListGestures::undoLast()
{
    if (!screen_->showsProject() || screen_->isFinished())
        return;
    if (undoLastStep(screen_->store()))
        screen_->refreshListView(screen_->project());
}

void ItemListGestures::redoLast()
{
    if (!screen_->showsProject() || screen_->isFinished())
        return;
    Store &store = screen_->store();
    const int toRedo = redoStepCount(store);
    if (redoLastStep(store))
        screen_->refreshListView(screen_->project());
    else if (toRedo > 0 && redoStepCount(store) == toRedo)
        // The step is still there: its history line could not be written.
        tellItemChange(screen_, ItemChange::HistoryNotWritten);
}

// On the last row of a full page the same key pressed again turns the page:
// typically the second press of the down arrow.
bool ItemListGestures::keyDown(int key)
{
    const PageState &page = screen_->store().page;
    const bool turnsPage = key == lastKey && !keepsItsOwnMeaning(key) &&
        page.rowsShown == page.rowsPerPage && page.selectedRow == page.rowsShown - 1;
    lastKey = key;
    if (!turnsPage)
        return false;
    pageForward();
    return true;
}

void ItemListGestures::keyUp(int key)
{
    if (key == Qt::Key_Left)
        goBack();
    else if (key == Qt::Key_Right)
        pageForward();
}

// Mouse positions come in widget pixels; the stroke's rules count screen pixels.
QPoint ItemListGestures::screenPixels(QPointF point) const
{
    return (point * rows_->devicePixelRatioF()).toPoint();
}

void ItemListGestures::strokeStarted(QPointF point)
{
    gestureStart_ = screenPixels(point);
}

bool ItemListGestures::strokeEnded(QPointF point)
{
    const QPoint end = screenPixels(point);
    const int dx = end.x() - gestureStart_.x();
    const int dy = end.y() - gestureStart_.y();
    const StrokeEffect effect = strokeEffect(dx, dy, rows_->devicePixelRatioF());
    if (effect == StrokeEffect::Tap)
        return true;
    if (tracing()) {
        writeLog(QStringLiteral("ListViewWndProc: Move %1,%2, (from %3,%4)")
                     .arg(dx)
                     .arg(dy)
                     .arg(gestureStart_.x())
                     .arg(gestureStart_.y())
                     .toLatin1());
    }
    if (effect == StrokeEffect::PageForward)
        pageForward();
    else if (effect == StrokeEffect::Back)
        goBack();
    return false;
}

// A row below the page's items was selected (a tap on it, or a key moving the
// selection there): on to the next page.
void ItemListGestures::selectionChanging(int row)
{
    const int rowsShown = screen_->store().page.rowsShown;
    if (rowsShown > 0 && row >= rowsShown)
        pageForward();
}

void ItemListGestures::itemMenuAt(QPoint globalPoint)
{
    if (!screen_->showsProject() || screen_->isFinished())
        return;
    Store &store = screen_->store();
    const ProjectRecord *shown = store.projectRecord(screen_->project());
    const int command = trackItemMenu(store, screen_, globalPoint, shown ? shown->currentLine : -1);
    if (command == ItemMenuDismissed)
        return;
    if (command == ItemEdit) {
        editSelected();
        return;
    }
    if (command == ItemCopy) {
        copySelected();
        return;
    }
    if (command == ItemShowWholeText) {
        if (const ProjectRecord *record = store.projectRecord(screen_->project()))
            showWholeItemText(store, screen_, record->currentLine);
        return;
    }
    if (command == ItemUndo) {
        undoLast();
        return;
    }
    if (command == ItemRecurringList) {
        // Once the menu's own events are over, as Find: the screen runs a loop of its own.
        QMetaObject::invokeMethod(
            screen_,
            [screen = screen_] {
                if (screen->isFinished() || !screen->showsProject())
                    return;
                const int project = screen->project();
                if (openRecurringList(screen->store(), project) && !programIsClosing() &&
                    !screen->isFinished())
                    screen->refreshListView(project);
            },
            Qt::QueuedConnection);
        return;
    }
    if (command == ItemFind) {
        // Once the menu's own events are over: Find runs a loop of its own.
        QMetaObject::invokeMethod(screen_, &GestureTarget::openFind, Qt::QueuedConnection);
        return;
    }
    const int project = screen_->project();
    const ProjectRecord *record = store.projectRecord(project);
    if (!record)
        return;
    const int line = record->currentLine;
    const UndoStepStart step = beginUndoStep(store, undoActionOf(command), project, line);
    runItemAction(store, screen_, command, line, project);
    notePageAction(store);
    finishUndoStep(store, step);
    screen_->refreshListView(project);
}

// Neither is an action on the pass: the page's count of actions stays.
void ItemListGestures::editSelected()
{
    if (!screen_->showsProject() || screen_->isFinished())
        return;
    Store &store = screen_->store();
    const int project = screen_->project();
    const ProjectRecord *record = store.projectRecord(project);
    if (!record)
        return;
    if (editInPlace(store, screen_, record->currentLine, project) && !screen_->isFinished())
        screen_->refreshListView(project);
}

void ItemListGestures::copySelected()
{
    if (!screen_->showsProject() || screen_->isFinished())
        return;
    Store &store = screen_->store();
    if (const ProjectRecord *record = store.projectRecord(screen_->project()))
        copyItemText(store, record->currentLine);
}

void ItemListGestures::itemMenuAtSelectedRow()
{
    const QRect row = rows_->rowRect(screen_->store().page.selectedRow);
    const QPoint corner(ScaleX(20), row.y() + row.height() - ScaleY(2));
    itemMenuAt(rows_->mapToGlobal(corner));
}

void ItemListGestures::headerPressed(int x)
{
    if (inBackButtonZone(x))
        screen_->setHeaderButtons(HeaderButtonPressed, screen_->addButtonState());
    else if (inAddButtonZone(x, screen_->width()))
        screen_->setHeaderButtons(screen_->backButtonState(), HeaderButtonPressed);
    else
        return;
    // A further press restarts the full 250 ms, and the timeout resets both buttons together.
    pressTimer_.start();
}

void ItemListGestures::headerReleased(int x)
{
    if (inBackButtonZone(x)) {
        goBack();
    } else if (inAddButtonZone(x, screen_->width())) {
        // Dropped if this object is destroyed before the call is delivered.
        QMetaObject::invokeMethod(this, &ItemListGestures::addItem, Qt::QueuedConnection);
    }
}

void ItemListGestures::endPressedLook()
{
    screen_->setHeaderButtons(HeaderButtonShown, HeaderButtonShown);
}

void ItemListGestures::addItem()
{
    if (!screen_->showsProject() || screen_->isFinished())
        return;
    Store &store = screen_->store();
    const int project = screen_->project();
    const UndoStepStart step = beginUndoStep(store, UndoAction::Add, project, -1);
    openScreen<EntryDialog>(store, screen_, project);
    finishUndoStep(store, step);
    screen_->refreshListView(project);
}

void ItemListGestures::pageForward()
{
    if (!screen_->showsProject() || screen_->isFinished())
        return;
    Store &store = screen_->store();
    const int project = screen_->project();
    nextPage(store, project, [this] { return askReviewQuestion(screen_); });
    screen_->refreshListView(project);
    firstRowTimer_.start();
    store.table.projectsDirty = 1;
    rows_->selectRow(0);
}

// Back to the project list, writing the list back: posted, so the event that
// asked for it is over before the screen closes.
void ItemListGestures::goBack()
{
    // The screen is the call's context, so the call is dropped if the screen is destroyed first;
    // the lambda holds the screen and not this object.
    QMetaObject::invokeMethod(
        screen_, [screen = screen_] { screen->command(CommandOk); }, Qt::QueuedConnection);
}

void ItemListGestures::selectFirstRow()
{
    // The screen may have finished during the delay.
    if (!screen_->isFinished())
        rows_->selectRow(0);
}
