#include "ui/itemlist/itemlistscreen.h"

#include "core/log.h"
#include "i18n/accessibletexts.h"
#include "i18n/strings.h"
#include "store/listtext.h"
#include "store/store.h"
#include "store/undosteps.h"
#include "ui/find/findscreen.h"
#include "ui/itemlist/itemlistgestures.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/framebars.h"
#include "ui/kit/headerbutton.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/pagemodel/pagemodel.h"
#include "ui/viewers/viewerscreen.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

namespace {

// Used for both the soft keys and the header tooltips, so that a hint names the keys that work.
const QString BackShortcuts = QStringLiteral("Esc; Alt+Left");
const QString AddShortcut = QStringLiteral("Ctrl+N");

// A line's own text without the done or review mark in front: an item done
// or marked elsewhere is still the same item.
QStringView unmarked(const ListLine &line)
{
    QStringView units = line.units;
    while (!units.isEmpty() && (units.front() == DoneMark || units.front() == ReviewMark))
        units = units.mid(1);
    return units;
}

// The line of the held list whose text is `text`, the nearest to `near`;
// -1 when none is.
int findLine(Store &store, const QString &text, int near)
{
    int found = -1;
    const int lines = listLineCount(store);
    for (int line = 0; line < lines; ++line) {
        const std::optional<ListLine> held = listLine(store, line);
        if (!held || unmarked(*held) != text)
            continue;
        if (found < 0 || std::abs(line - near) < std::abs(found - near))
            found = line;
        if (line >= near)
            break;
    }
    return found;
}

}  // namespace

ItemListScreen::ItemListScreen(Store &store, int project, QWidget *parent)
    : ItemListScreen(store, project, Opening::Plain, parent)
{ }

ItemListScreen::ItemListScreen(Store &store, int project, Opening opening, QWidget *parent)
    : GestureTarget(parent), store_(store), project_(project), opening_(opening),
      rows_(new ItemRows(this)), gestures_(new ItemListGestures(this, rows_))
{
    setObjectName(QStringLiteral("itemListScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    rows_->setObjectName(QStringLiteral("itemRows"));
    rows_->setGestures(gestures_);
    setFocusProxy(rows_);
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            QMetaObject::invokeMethod(this, &ItemListScreen::openFind, Qt::QueuedConnection);
        });
    }
    // Posted, as Find is: the dialog runs a loop of its own.
    auto *edit = new QShortcut(QKeySequence(Qt::Key_F2), this);
    edit->setContext(Qt::WidgetWithChildrenShortcut);
    connect(edit, &QShortcut::activated, this, [this] {
        QMetaObject::invokeMethod(gestures_, &ItemListGestures::editSelected, Qt::QueuedConnection);
    });
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, gestures_, &ItemListGestures::copySelected);
    // Run after the screen reader's call has returned, as a tap's release runs them.
    auto *back = new HeaderButtonAccess(this, accessibleText(AccessibleText::Back), [this] {
        QMetaObject::invokeMethod(gestures_, &ItemListGestures::goBack, Qt::QueuedConnection);
    });
    back->setObjectName(QStringLiteral("backButton"));
    auto *add = new HeaderButtonAccess(this, accessibleText(AccessibleText::NewItem), [this] {
        QMetaObject::invokeMethod(gestures_, &ItemListGestures::addItem, Qt::QueuedConnection);
    });
    add->setObjectName(QStringLiteral("addButton"));
}

ItemListScreen::~ItemListScreen() = default;

Screen::SoftKey ItemListScreen::leftSoftKey() const
{
    return doneSoftKey(BackShortcuts);
}

Screen::SoftKey ItemListScreen::rightSoftKey() const
{
    return {getString(Text::Add), CommandAddItem, nullptr, AddShortcut};
}

// Opens when first shown, once the screen has its size: the number of rows
// follows from it and stays while the screen is open.
void ItemListScreen::showEvent(QShowEvent *event)
{
    GestureTarget::showEvent(event);
    // Show events come again when a hidden screen reappears; running open twice would reset the
    // page state.
    if (!opened_)
        open();
}

void ItemListScreen::open()
{
    opened_ = true;
    backButtonState_ = HeaderButtonShown;
    addButtonState_ = HeaderButtonShown;
    placeRows();
    rows_->setColumnWidth(width() - ScaleX(2));
    zoomOfPage_ = zoomPercent();
    resetPageState(store_, rowsPerPageFor(headerBandHeight(), height(), ScaleY(2), ScaleY(20)));
    showsProject_ = store_.projectRecord(project_) != nullptr;
    if (!showsProject_)
        return;
    openListData(store_, project_);
    // The held text is this project's or none; should it be another's, none
    // of its lines is shown or acted on, as for a project that is not there.
    if (store_.list.listText && store_.list.textKey != store_.keyOf(project_)) {
        showsProject_ = false;
        return;
    }
    rows_->insertRows(store_.page.rowsPerPage);
    computePageData(store_, project_);
    rows_->showPage(store_.page.selectedRow);
    if (opening_ == Opening::AfterFailedSave)
        QMetaObject::invokeMethod(this, &ItemListScreen::tellListNotSaved, Qt::QueuedConnection);
}

void ItemListScreen::placeRows()
{
    const int header = headerBandHeight();
    rows_->setGeometry(0, header, width(), std::max(0, height() - header));
    // Over the zones a tap on the band answers in.
    if (auto *back = findChild<HeaderButtonAccess *>(QStringLiteral("backButton")))
        back->setGeometry(0, 0, ScaleX(40), header);
    if (auto *add = findChild<HeaderButtonAccess *>(QStringLiteral("addButton")))
        add->setGeometry(width() - ScaleX(40), 0, ScaleX(40), header);
}

void ItemListScreen::resizeEvent(QResizeEvent *)
{
    placeRows();
    if (!opened_)
        return;
    rows_->setColumnWidth(width() - (width() > height() ? ScaleX(18) : ScaleX(2)));
    if (zoomOfPage_ != zoomPercent())
        takeNewZoom();
}

// Turning the screen keeps the rows; a new zoom cannot: the rows grow by as
// much as the window could, and a page holds as many as fit now. The
// selected line stays selected on the page that holds it now, and the pass
// goes on as it was (its actions and passes are counted on).
void ItemListScreen::takeNewZoom()
{
    zoomOfPage_ = zoomPercent();
    const int fit =
        std::max(rowsPerPageFor(headerBandHeight(), height(), ScaleY(2), ScaleY(20)), 1);
    if (fit == store_.page.rowsPerPage)
        return;
    store_.page.rowsPerPage = fit;
    if (!showsProject_)
        return;
    rows_->insertRows(fit);
    // The list may lie under another screen (Find): showing the page must
    // not take the keyboard from it.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    refreshListView(project_);
    if (focused && focused != rows_ && QApplication::focusWidget() != focused)
        focused->setFocus(Qt::OtherFocusReason);
}

QString ItemListScreen::title() const
{
    const ProjectRecord *record = store_.projectRecord(project_);
    return record ? record->nameString() : QStringLiteral("none");
}

void ItemListScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    paintHeaderBand(painter, width(), width(), title(), HeaderBandUnits, backButtonState_,
                    addButtonState_);
}

void ItemListScreen::setHeaderButtons(int backState, int addState)
{
    backButtonState_ = backState;
    addButtonState_ = addState;
    update(0, 0, width(), headerBandHeight() + ScaleY(1));
}

void ItemListScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        gestures_->headerPressed(event->position().toPoint().x());
}

void ItemListScreen::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that took the press, so x may lie outside the button
    // pressed.
    if (event->button() == Qt::LeftButton)
        gestures_->headerReleased(event->position().toPoint().x());
}

bool ItemListScreen::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return GestureTarget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const int x = help->pos().x();
    QString tip;
    // Tooltip events that the rows leave unhandled travel up to this screen, so the height has to
    // be tested too.
    if (help->pos().y() < headerBandHeight()) {
        if (inBackButtonZone(x))
            tip = withShortcutHint(getString(Text::Done), BackShortcuts);
        else if (inAddButtonZone(x, width()))
            tip = withShortcutHint(getString(Text::Add), AddShortcut);
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

void ItemListScreen::refreshListView(int project)
{
    computePageData(store_, project);
    if (tracing()) {
        const PageState &page = store_.page;
        writeLog(QStringLiteral("refreshListView: Proj:%1, Page:%2, Sel:%3")
                     .arg(project)
                     .arg(page.rowsPerPage)
                     .arg(page.selectedRow)
                     .toLatin1());
    }
    rows_->showPage(store_.page.selectedRow);
}

ItemListScreen::Place ItemListScreen::place() const
{
    Place place;
    place.key = store_.keyOf(project_);
    if (!showsProject_ || !listTextHeld(store_))
        return place;
    const std::optional<int> line = rowToLine(store_, rows_->selection());
    const ProjectRecord *record = store_.projectRecord(project_);
    place.line = line ? *line : record ? record->currentLine : -1;
    if (const std::optional<ListLine> held = listLine(store_, place.line))
        place.text = unmarked(*held).toString();
    return place;
}

void ItemListScreen::followChanges(const Place &before, const TakenInChanges &taken)
{
    if (isFinished() || !opened_)
        return;
    const int project = store_.projectIndexOf(before.key);
    if (project == NoProject) {
        // Deleted on the other machine while untouched here: there is nothing
        // left to show or to keep.
        if (!store_.list.listDirty)
            command(CommandCancel);
        return;
    }
    project_ = project;
    if (!showsProject_ || !listTextHeld(store_) || store_.list.textKey != before.key) {
        update();
        return;
    }
    if (taken.listChanged && before.line >= 0) {
        const int line = before.text.isEmpty() ? -1 : findLine(store_, before.text, before.line);
        ProjectRecord *record = store_.projectRecord(project_);
        const int now =
            line >= 0 ? line : std::min(before.line, std::max(0, listLineCount(store_) - 1));
        if (record && record->currentLine != now) {
            record->currentLine = now;
            store_.table.projectsDirty = 1;
        }
    }
    refreshListView(project_);
    update(0, 0, width(), headerBandHeight() + ScaleY(1));
}

void ItemListScreen::openFind()
{
    if (isFinished() || programIsClosing() || !store_.hasDataDir())
        return;
    FindScreen find(store_, this, showsProject_ ? store_.keyOf(project_) : QString());
    runModal(&find);
    if (isFinished() || programIsClosing())
        return;
    if (find.chosen())
        goToFound(*find.chosen());
    rows_->setFocus(Qt::OtherFocusReason);
}

// A line of this list is shown as if the user had paged to it: the reading
// position moves there, the pass and its actions stay as they were.
void ItemListScreen::goToFound(const FoundPlace &place)
{
    const int project = store_.projectIndexOf(place.key);
    ProjectRecord *record = store_.projectRecord(project);
    if (!record)
        return;
    if (place.kind != ListKindList) {
        ViewerScreen viewer(
            store_, viewerLastKeyRow_,
            place.kind == ListKindHistory ? ViewerKind::History : ViewerKind::Archive, project);
        viewer.showLine(place.line);
        runModal(&viewer);
        return;
    }
    if (project != project_ || !showsProject_) {
        if (!showOtherProject(project))
            return;
        record = store_.projectRecord(project_);
    }
    if (record->currentLine != place.line) {
        record->currentLine = place.line;
        store_.table.projectsDirty = 1;
    }
    refreshListView(project_);
}

// Another project's list takes this one's place, as if this one had been
// left with "Done" and that one opened: this list is written back first and
// stays when that fails (the user is told).
bool ItemListScreen::showOtherProject(int project)
{
    if (showsProject_ && !closeList())
        return false;
    clearUndoSteps(store_);
    project_ = project;
    resetPageState(store_, store_.page.rowsPerPage);
    showsProject_ = openListData(store_, project_) >= 0 && store_.projectRecord(project_) &&
        (!store_.list.listText || store_.list.textKey == store_.keyOf(project_));
    if (rows_->rowCount() == 0)
        rows_->insertRows(store_.page.rowsPerPage);
    update();
    emit softKeysChanged();  // the window's title names the project shown
    return showsProject_;
}

bool ItemListScreen::writeBack()
{
    if (!store_.list.listDirty || !listTextHeld(store_))
        return true;
    if (writeListData(store_, project_))
        return true;
    tellListNotSaved();
    return false;
}

bool ItemListScreen::closeList()
{
    if (closeListText(store_, project_))
        return true;
    tellListNotSaved();
    return false;
}

void ItemListScreen::tellListNotSaved()
{
    if (!isFinished())
        tellListNotSavedOver(this);
}

void tellListNotSavedOver(QWidget *screen)
{
    showMessage(screen, QStringLiteral("Zorvane"), QStringLiteral("The list could not be saved."),
                QMessageBox::Warning);
}

void ItemListScreen::command(int id)
{
    if (isFinished())
        return;
    switch (id) {
    case CommandOk:
    case CommandDone:
        if (!closeList())
            return;
        clearUndoSteps(store_);
        finish(id);
        break;
    case CommandCancel:
        if (listTextHeld(store_))
            releaseListText(store_);
        clearUndoSteps(store_);
        finish(id);
        break;
    case CommandAddItem:
        gestures_->addItem();
        break;
    default:
        GestureTarget::command(id);
    }
}

// On a desktop Escape means "back", never "throw my changes away": it goes
// back as the left arrow does, writing the list back.
void ItemListScreen::escapePressed()
{
    gestures_->goBack();
}

bool ItemListScreen::programClosing()
{
    if (isFinished())
        return true;
    if (!writeBack())
        return false;
    if (listTextHeld(store_))
        releaseListText(store_);
    clearUndoSteps(store_);
    finish(CommandOk);
    return true;
}
