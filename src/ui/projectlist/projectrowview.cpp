/*
 * Shows a scrolling list of projects and turns mouse, touch and key input into signals. Each row
 * holds just an integer that is looked up in the store whenever the row is painted or described,
 * so the store must outlive the view; an integer without a record gives the "No Projects" row. The
 * owner clears and inserts rows, then calls refresh() to bring the scroll range and the picture up
 * to date. The view moves the selection itself but leaves opening, deleting and menus to the
 * receivers of its signals.
 */
#include "ui/projectlist/projectrowview.h"

#include "i18n/strings.h"
#include "store/store.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/rowkit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

ProjectRowView::ProjectRowView(const Store &store, QWidget *parent)
    : RowScrollArea(parent), store_(store)
{
    setObjectName(QStringLiteral("projectRows"));
    // Single shot, so one press asks for the menu at most once.
    longPress_.setSingleShot(true);
    longPress_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&longPress_, &QTimer::timeout, this, &ProjectRowView::longPressed);
}

int ProjectRowView::rowHeight()
{
    return ScaleY(40);
}

void ProjectRowView::deleteAllRows()
{
    rows_.clear();
    setRowTotal(0);
    // A press begun on the old rows must not end as a click on a new row with the same index, nor
    // open a menu for a row that is gone.
    pressedRow_ = -1;
    longPress_.stop();
}

void ProjectRowView::insertRow(int position, int itemData)
{
    // Out-of-range positions are clamped: with 3 rows, 9 appends at 3 and -1 inserts at 0.
    position = qBound(0, position, rowCount());
    rows_.insert(rows_.begin() + position, itemData);
    setRowTotal(rowCount());
}

int ProjectRowView::itemData(int row) const
{
    // Any index outside the rows, -1 included, gives NoProject, so callers can pass a selection
    // unchecked.
    return row >= 0 && row < rowCount() ? rows_[size_t(row)] : NoProject;
}

void ProjectRowView::setColumnWidth(int width)
{
    columnWidth_ = width;
    viewport()->update();
}

void ProjectRowView::refresh()
{
    updateScrollRange();
    viewport()->update();
    rowsUpdated();
}

RowInfo ProjectRowView::shownRowInfo(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    return heldRowInfo(index);
}

RowInfo ProjectRowView::heldRowInfo(int index) const
{
    if (const ProjectRecord *record = store_.projectRecord(itemData(index)))
        return {.text = record->nameString()};
    return {.text = getString(Text::NoProjects)};
}

QRect ProjectRowView::textRectOf(const QRect &row) const
{
    // Painting and heldRowCut() both use this rectangle, so a name is reported as cut by the same
    // width it is drawn in.
    return rowTextRect(row, ScaleX(10), row.y() + ScaleX(1), store_.table.projectListScrolls);
}

bool ProjectRowView::heldRowCut(int index) const
{
    const ProjectRecord *record = store_.projectRecord(itemData(index));
    return record &&
        textIsCut(record->nameString(), fonts().itemFont, textRectOf(rowRect(index)).width());
}

void ProjectRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), windowBackground());
    // The "No Projects" row's separator lies just below the row, so one row
    // above the view is painted too.
    paintHeldRows(painter, 1);
}

void ProjectRowView::paintHeldRow(QPainter &painter, int row, const QRect &rect,
                                  bool selected) const
{
    const int data = itemData(row);
    // The row painters change pen and font; restoring them keeps one row's settings out of the
    // next.
    painter.save();
    if (store_.projectRecord(data))
        paintProjectRow(painter, rect, data, selected);
    else
        paintNoProjectsRow(painter, rect, selected);
    painter.restore();
}

namespace {

// The counters as they fit the row, with the font they are drawn in: as the
// language words them, with single spaces where that is too wide (large
// counts, a long language, a scroll bar beside the rows), then a little
// smaller, down to four fifths of the font, and only then cut with an
// ellipsis: the count of today is the one read most.
struct FittedCounters {
    QString text;
    QFont font;
};

// Tries the text as given, then single-spaced at full size and one pixel smaller each time. At 15
// pixels the sizes are 15, 14, 13 and 12, since 12 * 5 still reaches 15 * 4; the ellipsis is then
// applied at 12. A font sized in points reports a pixel size of -1, so the loop is skipped and the
// text is cut in the unchanged font.
FittedCounters fittedCounters(const QString &counters, const QFont &font, int width)
{
    if (QFontMetrics(font).horizontalAdvance(counters) <= width)
        return {counters, font};
    const QString closed = counters.simplified();
    QFont smaller = font;
    const int full = font.pixelSize();
    for (int size = full; full > 0 && size * 5 >= full * 4; --size) {
        smaller.setPixelSize(size);
        if (QFontMetrics(smaller).horizontalAdvance(closed) <= width)
            return {closed, smaller};
    }
    return {QFontMetrics(smaller).elidedText(closed, Qt::ElideRight, width), smaller};
}

}  // namespace

void ProjectRowView::paintProjectRow(QPainter &painter, const QRect &r, int project,
                                     bool selected) const
{
    // The caller must have checked that the record exists; the pointer is dereferenced without a
    // test.
    const ProjectRecord record = *store_.projectRecord(project);
    const Palette &palette = currentPalette();
    painter.fillRect(r, selected ? selectionBackground() : QColor(palette.background));

    const QRect text = textRectOf(r);

    painter.setPen(selected ? selectionText() : QColor(palette.text));
    painter.setFont(fonts().itemFont);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     fittedText(record.nameString(), fonts().itemFont, text.width()));

    // A selected row keeps the selection's text colour for the counters too.
    if (!selected)
        painter.setPen(QColor(palette.statsText));
    const FittedCounters counters = fittedCounters(
        formatCounters(record.openCount, record.completedTotal, record.completedToday),
        fonts().statsFont, text.width());
    painter.setFont(counters.font);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, counters.text);
    if (!selected)
        paintRowSeparator(painter, text.y() + text.height(), screenWidth());
}

// The "No Projects" row has no background of its own: the view's shows through.
void ProjectRowView::paintNoProjectsRow(QPainter &painter, QRect r, bool selected) const
{
    painter.setPen(QColor(currentPalette().text));
    painter.setFont(font());
    // The rectangle is passed by value, so moving its left edge leaves the caller's copy alone.
    r.setLeft(r.left() + ScaleX(10));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     getString(Text::NoProjects));
    if (!selected)
        paintRowSeparator(painter, r.y() + r.height(), screenWidth());
}

void ProjectRowView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // Every button selects, so a menu opened by a right click applies to the row under the
    // pointer.
    selectRow(rowAt(point));
    if (event->button() != Qt::LeftButton)
        return;
    pressedRow_ = currentRow();
    pressPoint_ = point;
    longPressFired_ = false;
    longPress_.start();
}

void ProjectRowView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint moved = event->position().toPoint() - pressPoint_;
    // Moving too far cancels only the long press; releasing on the row where the press began still
    // counts as a click.
    if (moved.manhattanLength() > QApplication::startDragDistance())
        longPress_.stop();
}

void ProjectRowView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    longPress_.stop();
    const int pressed = pressedRow_;
    pressedRow_ = -1;
    // The long press has already asked for the menu, so this release must not click the row as
    // well.
    if (longPressFired_) {
        longPressFired_ = false;
        return;
    }
    const int row = rowAt(event->position().toPoint());
    // Press and release must hit the same row. The test for 0 is needed because a press and
    // release both off the rows could compare equal at -1.
    if (row >= 0 && row == pressed)
        emit rowClicked(row);
}

void ProjectRowView::longPressed()
{
    // Set before the signal, so that a release arriving while a receiver is still running its menu
    // is already recognised.
    longPressFired_ = true;
    emit rowMenuRequested(viewport()->mapToGlobal(pressPoint_));
}

void ProjectRowView::contextMenuEvent(QContextMenuEvent *event)
{
    emit rowMenuRequested(contextMenuPoint(event));
}

void ProjectRowView::keyPressEvent(QKeyEvent *event)
{
    if (const std::optional<RowMove> move = rowMoveOf(event)) {
        selectRow(rowAfter(*move));
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentRow() >= 0)
            emit rowActivated(currentRow());
        return;
    case Qt::Key_Delete:
        // Sent even when no row is selected, unlike rowActivated, so the receiver has to check the
        // selection.
        emit deleteRequested();
        return;
    default:
        break;
    }
    if (isRowMenuKey(event)) {
        emit rowMenuRequested(keyboardMenuPoint());
        return;
    }
    // Qt accepts key events by default; ignoring the unused ones lets them travel on to the parent
    // widget.
    event->ignore();
}
