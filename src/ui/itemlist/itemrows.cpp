/*
 * Draws one page of the list as rows and turns keys, mouse and touch into selection moves or calls
 * on the gesture handler. No item text is kept here: painting, recording and the questions about
 * shown rows all go through rowContent, which reads the store each time. The screen inserts the
 * rows first, computes the page data and then calls showPage. Code selects through selectRow or
 * showPage, the user through userSelects, which alone reports the move to the handler. A left
 * press leaves its state in leftPressed_, pressUsedByMenu_ and the press points for the move, the
 * release and the long press timer.
 */
#include "ui/itemlist/itemrows.h"

#include "store/listtext.h"
#include "store/store.h"
#include "ui/itemlist/gesturetarget.h"
#include "ui/itemlist/rowgestures.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/rowkit.h"
#include "ui/pagemodel/pagemodel.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>
#include <cstdlib>

ItemRows::ItemRows(GestureTarget *screen) : QWidget(screen), RowView(this), screen_(screen)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the widget before painting, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    longPressTimer_.setSingleShot(true);
    connect(&longPressTimer_, &QTimer::timeout, this, &ItemRows::longPressed);
}

// ItemListScreen hands the same ScaleY(20) to rowsPerPageFor; change both together, or the rows
// counted for a page no longer match the rows drawn.
int ItemRows::rowPitch() const
{
    return ScaleY(20);
}

void ItemRows::insertRows(int count)
{
    setRowTotal(count);
    update();
}

void ItemRows::setColumnWidth(int width)
{
    columnWidth_ = std::max(0, width);
    update();
}

void ItemRows::selectRow(int row)
{
    // A row outside the page counts as no selection. With 8 rows, row 8 becomes -1, and if
    // currentRow() is -1 already, nothing is repainted.
    const int selection = (row >= 0 && row < rowCount()) ? row : -1;
    if (selection != currentRow()) {
        showPage(row);
        return;
    }
    // The rows already show this page with this row selected (a page turn ends
    // by selecting row 0 again, and so does its first-row timer): recording
    // what they show is enough.
    setFocus(Qt::OtherFocusReason);
    recordShownRows();
    rowsUpdated();
}

void ItemRows::showPage(int row)
{
    // The row is set first because recording and painting both read currentRow(). Taking the focus
    // is part of showing a page, so a caller that refreshes under another screen has to give it
    // back, as takeNewZoom does.
    setCurrentRow(row);
    setFocus(Qt::OtherFocusReason);
    refreshNow();
}

int ItemRows::rowAt(QPoint point) const
{
    if (point.x() < 0 || point.x() >= width())
        return -1;
    return heldRowAt(point);
}

// Takes -1 as rowAt gives it for a point on no row: rowContent has nothing for it.
bool ItemRows::rowShowsItem(int row) const
{
    return rowContent(row).has_value();
}

void ItemRows::refreshNow()
{
    recordShownRows();
    // repaint() draws before it returns, where update() would wait for the event loop, so the rows
    // are on screen when rowsUpdated() is called.
    repaint();
    rowsUpdated();
}

// Counts up to the last row with an item, gaps included: items in rows 0 and 2 give 3.
int ItemRows::shownRowCount() const
{
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (rowContent(row))
            return row + 1;
    }
    return 0;
}

RowInfo ItemRows::shownRowInfo(int index) const
{
    const std::optional<RowContent> content = rowContent(index);
    if (!content)
        return {};
    RowInfo info {.text = content->text,
                  .done = content->text.startsWith(DoneMark),
                  .review = content->text.startsWith(ReviewMark)};
    // The mark is one code unit in front of the text; it is taken off here because the flags
    // already carry it.
    if (info.done || info.review)
        info.text.remove(0, 1);
    return info;
}

// A selection resting on an empty row is reported as -1, while currentRow() keeps it.
int ItemRows::shownSelection() const
{
    return rowContent(currentRow()) ? currentRow() : -1;
}

int ItemRows::shownPage() const
{
    return screen_->store().page.currentPage;
}

int ItemRows::shownLastPage() const
{
    return screen_->store().page.lastPage;
}

// Used for drawing and by shownRowCut, so a text is judged cut at the same width it is drawn in.
QRect ItemRows::textRectOf(const QRect &row) const
{
    return rowTextRect(row, ScaleX(3), row.y(), screen_->store().table.projectListScrolls);
}

bool ItemRows::shownRowCut(int index) const
{
    const RowInfo info = shownRowInfo(index);
    // The font has to be the one paintRow picks, since done items are drawn in their own font and
    // may be cut at another length.
    return !info.text.isEmpty() &&
        textIsCut(info.text, info.done ? fonts().doneFont : fonts().itemFont,
                  textRectOf(rowRect(index)).width());
}

std::optional<ItemRows::RowContent> ItemRows::rowContent(int row) const
{
    Store &store = screen_->store();
    // Both limits are needed: while the screen takes a new zoom, the store's rowsPerPage is
    // changed before the rows are inserted, so for a moment the two counts differ. The text
    // returned below still has its mark in front.
    if (row < 0 || row >= rowCount() || row >= store.page.rowsPerPage || !listTextHeld(store))
        return std::nullopt;
    const std::optional<int> line = rowToLine(store, row);
    if (!line)
        return std::nullopt;
    std::optional<QString> text = getListItem(store, *line);
    if (!text || text->isEmpty())
        return std::nullopt;
    return RowContent {*line, std::move(*text)};
}

// What the painting of the rows records. It is recorded when the rows are
// brought up to date, not in paint events: a paint that comes while the page is
// being turned (under the review question's box) would record a line of the
// page being left.
void ItemRows::recordShownRows() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (const std::optional<RowContent> content = rowContent(row))
            notePaintedRow(screen_->store(), screen_->project(), row, content->line,
                           row == currentRow());
    }
}

void ItemRows::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    std::optional<int> lastPaintedLine;
    for (int row = 0; row < rowCount(); ++row) {
        const std::optional<RowContent> content = rowContent(row);
        if (!content)
            continue;
        paintRow(painter, row, *content);
        lastPaintedLine = content->line;
    }
    if (lastPaintedLine)
        paintPageIndicator(painter, *lastPaintedLine > screen_->store().list.markerLine);
}

void ItemRows::paintRow(QPainter &painter, int row, const RowContent &content) const
{
    const Palette &colours = currentPalette();
    const QRect r = rowRect(row);
    const int rTop = r.y();
    const int rRight = r.x() + r.width();
    const int rBottom = r.y() + r.height();
    const bool selected = row == currentRow();
    const bool done = content.text.startsWith(DoneMark);
    const bool review = content.text.startsWith(ReviewMark);

    // Selection wins over the marks: a selected row keeps the selection colours and gets neither
    // the review box nor the done colour.
    QColor textColour;
    if (selected) {
        painter.fillRect(r, selectionBackground());
        textColour = selectionText();
    } else {
        painter.fillRect(r, opaque(colours.background));
        textColour = opaque(colours.text);
        if (review) {
            // The review box has one fixed colour in every palette, so its text takes the light
            // palette's colour and not the current one's.
            textColour = opaque(lightPalette.text);
            painter.fillRect(rectFromEdges(r.x() + ScaleX(2), rTop + ScaleY(2), rRight - ScaleX(2),
                                           rBottom - ScaleY(2)),
                             opaque(FixedColour::reviewBox));
        }
    }

    const Store &store = screen_->store();
    const QRect textRect = textRectOf(r);
    QString shown = content.text;
    painter.setFont(fonts().itemFont);
    if (done) {
        shown.remove(0, 1);
        // Set before the text is fitted below, because fittedText measures with the painter's
        // current font.
        painter.setFont(fonts().doneFont);
        if (!selected)
            textColour = opaque(colours.doneText);
    } else if (review) {
        shown.remove(0, 1);
    }
    // The clip holds for the text only; restoring lifts it so that the separator and marker line
    // can be drawn outside the text rectangle.
    painter.save();
    painter.setClipRect(textRect);
    painter.setPen(textColour);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fittedText(shown, painter.font(), textRect.width()));
    painter.restore();

    if (!selected)
        paintRowSeparator(painter, textRect.y() + textRect.height(), width());
    const int lineLeft = ScaleY(5);
    const int lineRight = width() - ScaleY(5);
    const int markerLine = store.list.markerLine;
    if (content.line + 1 == markerLine)
        fillPenLine(painter, lineLeft, lineRight, rBottom - ScaleY(1), ScaleX(2),
                    FixedColour::markerLine);
    if (content.line == markerLine + 1)
        fillPenLine(painter, lineLeft, lineRight, rTop + ScaleY(1), ScaleX(2),
                    FixedColour::markerLine);
}

// Over the lower right corner of the list; red on a page of active items.
void ItemRows::paintPageIndicator(QPainter &painter, bool activePage) const
{
    const PageState &page = screen_->store().page;
    const QRgb colour = activePage ? FixedColour::activePageIndicator : currentPalette().text;
    ::paintPageIndicator(
        painter, {.currentPage = page.currentPage, .lastPage = page.lastPage, .colour = colour},
        rect(), width());
}

void ItemRows::userSelects(int row)
{
    // The row is shown as selected before the handler hears of it, so whatever the handler does
    // next starts from rows that are up to date. Unlike showPage, this does not take the focus.
    setCurrentRow(row);
    refreshNow();
    if (gestures_)
        gestures_->selectionChanging(row);
}

void ItemRows::keyPressEvent(QKeyEvent *event)
{
    if (!gestures_) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    // The handler has the first say, undo before its other keys; a key that either call takes does
    // not reach the switch.
    if (gestures_->undoKey(key, event->modifiers()) || gestures_->keyDown(key))
        return;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The rows' own moves; the pages are the page model's.
        if (const int target = rowAfter(*rowMoveOf(event)); target >= 0 && target != selection())
            userSelects(target);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        gestures_->itemMenuAtSelectedRow();
        break;
    case Qt::Key_F10:
        if (isRowMenuKey(event))
            gestures_->itemMenuAtSelectedRow();
        else
            QWidget::keyPressEvent(event);
        break;
    case Qt::Key_PageDown:
        gestures_->pageForward();
        break;
    // Taken here without acting, so the base class does not pass the press on to the parent.
    case Qt::Key_Left:
    case Qt::Key_Right:
        break;  // acted on when the key comes up
    default:
        QWidget::keyPressEvent(event);
    }
}

void ItemRows::keyReleaseEvent(QKeyEvent *event)
{
    // A held key sends repeated releases on some platforms; only the real one may reach keyUp, or
    // one long press would act several times.
    if (event->isAutoRepeat() || !gestures_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    gestures_->keyUp(event->key());
}

void ItemRows::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point);
    // A right press only moves the selection; the menu itself comes with contextMenuEvent.
    if (event->button() == Qt::RightButton) {
        if (rowShowsItem(row) && row != selection())
            userSelects(row);
        return;
    }
    if (event->button() != Qt::LeftButton || !gestures_)
        return;
    // Set only after the handler check above, which is why mouseReleaseEvent uses gestures_
    // without a check; the handler must stay in place until the release.
    leftPressed_ = true;
    pressUsedByMenu_ = false;
    pressPoint_ = point;
    pressGlobalPoint_ = event->globalPosition().toPoint();
    gestures_->strokeStarted(event->position());
    // A row without an item is selected only by a tap (on release): a swipe that
    // starts below the items must not also turn the page by selecting an empty row.
    if (rowShowsItem(row)) {
        if (row != selection())
            userSelects(row);
        // Started only over an item, so holding on an empty row opens no menu.
        longPressTimer_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    }
}

void ItemRows::mouseMoveEvent(QMouseEvent *event)
{
    // Event positions are in logical pixels and are scaled to device pixels for the comparison: at
    // a ratio of 2, a move of 3 across and 1 down counts as 8.
    const QPointF travel = (event->position() - QPointF(pressPoint_)) * devicePixelRatioF();
    if (leftPressed_ && std::abs(travel.x()) + std::abs(travel.y()) > StrokeMinimumPixels)
        longPressTimer_.stop();
}

void ItemRows::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !leftPressed_)
        return;
    longPressTimer_.stop();
    leftPressed_ = false;
    // The long press already opened the menu, so its release must be neither a tap nor a swipe.
    if (pressUsedByMenu_)
        return;
    const bool tap = gestures_->strokeEnded(event->position());
    // The row under the press counts, not the one under the release. Rows with an item were
    // selected on the press, so only a tap on an empty row is left to handle.
    const int pressedRow = rowAt(pressPoint_);
    if (tap && pressedRow >= 0 && pressedRow != selection() && !rowShowsItem(pressedRow))
        userSelects(pressedRow);
}

void ItemRows::contextMenuEvent(QContextMenuEvent *event)
{
    if (!gestures_)
        return;
    // The keyboard's menu belongs to the selected row wherever the pointer is; the mouse's opens
    // only over an item.
    if (event->reason() == QContextMenuEvent::Keyboard)
        gestures_->itemMenuAtSelectedRow();
    else if (rowShowsItem(rowAt(event->pos())))
        gestures_->itemMenuAt(event->globalPos());
}

void ItemRows::longPressed()
{
    if (!leftPressed_ || !gestures_)
        return;
    // Set before the menu opens, so a release arriving while it is open already finds the press
    // used up.
    pressUsedByMenu_ = true;
    gestures_->itemMenuAt(pressGlobalPoint_);
}
