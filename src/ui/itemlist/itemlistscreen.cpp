#include "ui/itemlist/itemlistscreen.h"

#include "core/log.h"
#include "i18n/strings.h"
#include "store/listtext.h"
#include "store/store.h"
#include "store/undosteps.h"
#include "ui/itemlist/itemlistgestures.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/framebars.h"
#include "ui/kit/messagebox.h"
#include "ui/pagemodel/pagemodel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const QString BackShortcuts = QStringLiteral("Esc; Alt+Left");
const QString AddShortcut = QStringLiteral("Ctrl+N");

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
}

void ItemListScreen::resizeEvent(QResizeEvent *)
{
    placeRows();
    if (opened_)
        rows_->setColumnWidth(width() - (width() > height() ? ScaleX(18) : ScaleX(2)));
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
