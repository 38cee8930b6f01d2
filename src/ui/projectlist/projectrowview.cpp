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
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

ProjectRowView::ProjectRowView(const Store &store, QWidget *parent)
    : QAbstractScrollArea(parent), RowView(this, viewport()), store_(store)
{
    setObjectName(QStringLiteral("projectRows"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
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
    selected_ = -1;
    pressedRow_ = -1;
    longPress_.stop();
}

void ProjectRowView::insertRow(int position, int itemData)
{
    position = qBound(0, position, rowCount());
    rows_.insert(rows_.begin() + position, itemData);
}

int ProjectRowView::itemData(int row) const
{
    return row >= 0 && row < rowCount() ? rows_[size_t(row)] : NoProject;
}

void ProjectRowView::setColumnWidth(int width)
{
    columnWidth_ = width;
    viewport()->update();
}

void ProjectRowView::selectRow(int row)
{
    selected_ = row >= 0 && row < rowCount() ? row : -1;
    if (selected_ >= 0)
        ensureVisible(selected_);
    viewport()->update();
    rowsUpdated();
}

QRect ProjectRowView::rowRect(int row) const
{
    const int top = row * rowHeight() - verticalScrollBar()->value();
    return QRect(0, top, columnWidth_, rowHeight());
}

int ProjectRowView::rowAt(QPoint viewportPoint) const
{
    if (viewportPoint.y() < 0)
        return -1;
    const int row = (viewportPoint.y() + verticalScrollBar()->value()) / rowHeight();
    return row < rowCount() ? row : -1;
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
    if (const ProjectRecord *record = store_.projectRecord(itemData(index)))
        return {.text = record->nameString()};
    return {.text = getString(Text::NoProjects)};
}

QRect ProjectRowView::textRectOf(const QRect &row) const
{
    return rowTextRect(row, ScaleX(10), row.y() + ScaleX(1), store_.table.projectListScrolls);
}

bool ProjectRowView::shownRowCut(int index) const
{
    const ProjectRecord *record = store_.projectRecord(itemData(index));
    return record &&
        textIsCut(record->nameString(), fonts().itemFont, textRectOf(rowRect(index)).width());
}

void ProjectRowView::updateScrollRange()
{
    const int content = rowCount() * rowHeight();
    const int visible = viewport()->height();
    verticalScrollBar()->setRange(0, qMax(0, content - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(rowHeight());
}

// Scrolls no further than the row needs. A view shorter than a row (as it is
// before it is first shown and laid out) shows the row's top, never its lower
// part: otherwise the first row would start hidden under the header band.
void ProjectRowView::ensureVisible(int row)
{
    QScrollBar *bar = verticalScrollBar();
    const int top = row * rowHeight();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rowHeight() > bar->value() + viewport()->height())
        bar->setValue(qMin(top, top + rowHeight() - viewport()->height()));
}

void ProjectRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), windowBackground());
    // The "No Projects" row's separator lies just below the row, so one row
    // above the view is painted too.
    const int first = qMax(0, verticalScrollBar()->value() / rowHeight() - 1);
    const int last = qMin(rowCount() - 1, first + viewport()->height() / rowHeight() + 2);
    for (int row = first; row <= last; ++row)
        paintRow(painter, row);
}

void ProjectRowView::paintRow(QPainter &painter, int row) const
{
    const bool selected = row == selected_;
    const int data = itemData(row);
    painter.save();
    if (store_.projectRecord(data))
        paintProjectRow(painter, rowRect(row), data, selected);
    else
        paintNoProjectsRow(painter, rowRect(row), selected);
    painter.restore();
}

void ProjectRowView::paintProjectRow(QPainter &painter, const QRect &r, int project,
                                     bool selected) const
{
    const ProjectRecord record = *store_.projectRecord(project);
    const Palette &palette = currentPalette();
    painter.fillRect(r, selected ? selectionBackground() : QColor(palette.background));

    const QRect text = textRectOf(r);

    painter.setPen(selected ? selectionText() : QColor(palette.text));
    painter.setFont(fonts().itemFont);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     fittedText(record.nameString(), fonts().itemFont, text.width()));

    if (!selected)
        painter.setPen(QColor(palette.statsText));
    painter.setFont(fonts().statsFont);
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
        formatCounters(record.openCount, record.completedTotal, record.completedToday));
    if (!selected)
        paintRowSeparator(painter, text.y() + text.height(), screenWidth());
}

// The "No Projects" row has no background of its own: the view's shows through.
void ProjectRowView::paintNoProjectsRow(QPainter &painter, QRect r, bool selected) const
{
    painter.setPen(QColor(currentPalette().text));
    painter.setFont(font());
    r.setLeft(r.left() + ScaleX(10));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     getString(Text::NoProjects));
    if (!selected)
        paintRowSeparator(painter, r.y() + r.height(), screenWidth());
}

void ProjectRowView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void ProjectRowView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    selectRow(rowAt(point));
    if (event->button() != Qt::LeftButton)
        return;
    pressedRow_ = selected_;
    pressPoint_ = point;
    longPressFired_ = false;
    longPress_.start();
}

void ProjectRowView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint moved = event->position().toPoint() - pressPoint_;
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
    if (longPressFired_) {
        longPressFired_ = false;
        return;
    }
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && row == pressed)
        emit rowClicked(row);
}

void ProjectRowView::longPressed()
{
    longPressFired_ = true;
    emit rowMenuRequested(viewport()->mapToGlobal(pressPoint_));
}

void ProjectRowView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        emit rowMenuRequested(keyboardMenuPoint());
        return;
    }
    selectRow(rowAt(event->pos()));
    emit rowMenuRequested(event->globalPos());
}

QPoint ProjectRowView::keyboardMenuPoint() const
{
    QPoint point(ScaleX(20), ScaleY(20));
    if (selected_ >= 0) {
        const QRect r = rowRect(selected_);
        point = QPoint(ScaleX(20), r.y() + r.height() - ScaleY(2));
    }
    return viewport()->mapToGlobal(point);
}

void ProjectRowView::keyPressEvent(QKeyEvent *event)
{
    const int last = rowCount() - 1;
    const int rowsPerView = qMax(1, viewport()->height() / rowHeight());
    const int from = selected_;
    switch (event->key()) {
    case Qt::Key_Down:
        selectRow(from < 0 ? 0 : qMin(last, from + 1));
        return;
    case Qt::Key_Up:
        selectRow(from < 0 ? 0 : qMax(0, from - 1));
        return;
    case Qt::Key_PageDown:
        selectRow(qMin(last, qMax(0, from) + rowsPerView));
        return;
    case Qt::Key_PageUp:
        selectRow(qMax(0, from - rowsPerView));
        return;
    case Qt::Key_Home:
        selectRow(0);
        return;
    case Qt::Key_End:
        selectRow(last);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected_ >= 0)
            emit rowActivated(selected_);
        return;
    case Qt::Key_Delete:
        emit deleteRequested();
        return;
    case Qt::Key_F10:
        if (event->modifiers() & Qt::ShiftModifier) {
            emit rowMenuRequested(keyboardMenuPoint());
            return;
        }
        break;
    default:
        break;
    }
    event->ignore();
}
