/*
 * Shows recurring items as two-line rows and turns mouse and key input into signals, leaving the
 * changes to whoever listens. setItems() keeps its own copy of the readable items, and item() is
 * the range-checked way to them for painting, input and row information. A null from item() stands
 * for the placeholder row or a place off the rows. Scrolling and the selection are left to the
 * base class.
 */
#include "ui/recurring/recurringrows.h"

#include "i18n/recurringtexts.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/rowkit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

QString recurringPeriodWords(const RecurringPeriod &period)
{
    const int number = period.every == RecurringEvery::Month ? period.dayOfMonth : period.days;
    return recurringPeriodWords(int(period.every), period.weekdays, number);
}

RecurringRows::RecurringRows(QWidget *parent) : RowScrollArea(parent)
{
    setObjectName(QStringLiteral("recurringRows"));
    setRowTotal(1);
}

int RecurringRows::rowHeight()
{
    return ScaleY(40);
}

void RecurringRows::setItems(const std::vector<RecurringItem> &items)
{
    items_.clear();
    for (const RecurringItem &item : items) {
        if (item.readable())
            items_.push_back(item);
    }
    // The selection is read before the row total changes, then pulled into the new range: with row
    // 4 selected and 3 items left it becomes row 2. No selection, -1, becomes row 0 as soon as
    // there are items.
    const int selected = currentRow();
    // The "No recurring items" row takes the place of none.
    setRowTotal(std::max(1, itemCount()));
    setCurrentRow(items_.empty() ? -1 : std::clamp(selected, 0, itemCount() - 1));
    updateScrollRange();
    viewport()->update();
    rowsUpdated();
}

const RecurringItem *RecurringRows::item(int row) const
{
    // The pointer leads into items_, so the next setItems() makes it invalid; a caller that may
    // reload in between has to copy the item.
    return row >= 0 && row < itemCount() ? &items_[size_t(row)] : nullptr;
}

RowInfo RecurringRows::heldRowInfo(int row) const
{
    if (const RecurringItem *shown = item(row))
        return {.text = shown->text + QStringLiteral(", ") + recurringPeriodWords(shown->period)};
    return {.text = recurringText(RecurringText::NoItems)};
}

QRect RecurringRows::textRectOf(const QRect &row) const
{
    return rowTextRect(row, ScaleX(10), row.y() + ScaleX(1), false);
}

bool RecurringRows::heldRowCut(int row) const
{
    const RecurringItem *shown = item(row);
    // Only the item text is measured, at the width it is painted with; the period words and the
    // placeholder row do not count as cut.
    return shown && textIsCut(shown->text, fonts().itemFont, textRectOf(rowRect(row)).width());
}

void RecurringRows::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), windowBackground());
    paintHeldRows(painter, 1);
}

void RecurringRows::paintHeldRow(QPainter &painter, int row, const QRect &rect, bool selected) const
{
    const Palette &palette = currentPalette();
    const RecurringItem *shown = item(row);
    painter.save();
    const QRect text = textRectOf(rect);
    if (!shown) {
        painter.setPen(QColor(palette.text));
        painter.setFont(fonts().itemFont);
        painter.drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            fittedText(recurringText(RecurringText::NoItems), fonts().itemFont, text.width()));
        painter.restore();
        return;
    }
    painter.fillRect(rect, selected ? selectionBackground() : QColor(palette.background));
    painter.setPen(selected ? selectionText() : QColor(palette.text));
    painter.setFont(fonts().itemFont);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     fittedText(shown->text, fonts().itemFont, text.width()));
    // The period line gets its own colour only on an unselected row; on a selected one it keeps
    // the selection pen set above.
    if (!selected)
        painter.setPen(QColor(palette.statsText));
    painter.setFont(fonts().statsFont);
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
        fittedText(recurringPeriodWords(shown->period), fonts().statsFont, text.width()));
    if (!selected)
        paintRowSeparator(painter, text.y() + text.height(), screenWidth());
    painter.restore();
}

int RecurringRows::selectableRowAt(QPoint point) const
{
    const int row = rowAt(point);
    return item(row) ? row : -1;
}

void RecurringRows::mousePressEvent(QMouseEvent *event)
{
    // There is no check of the button, so a right click also moves the selection, and the context
    // menu then applies to the row under the pointer.
    selectRow(selectableRowAt(event->position().toPoint()));
}

void RecurringRows::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // The placeholder row has no item, so a left double click on it asks for a new one, just as
    // one below the rows does.
    if (item(row))
        emit rowActivated(row);
    else if (event->button() == Qt::LeftButton)
        emit addRequested();
}

void RecurringRows::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuRequested(contextMenuPoint(event));
}

void RecurringRows::keyPressEvent(QKeyEvent *event)
{
    // Movement keys are consumed even when the list is empty, but then they select nothing.
    if (const std::optional<RowMove> move = rowMoveOf(event)) {
        if (!items_.empty())
            selectRow(rowAfter(*move));
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (item(currentRow()))
            emit rowActivated(currentRow());
        return;
    case Qt::Key_Insert:
        emit addRequested();
        return;
    case Qt::Key_Delete:
        if (item(currentRow()))
            emit removeRequested();
        return;
    default:
        break;
    }
    if (isRowMenuKey(event)) {
        emit menuRequested(keyboardMenuPoint());
        return;
    }
    // Qt passes an ignored key on to the parent widget, so the screen can still act on keys the
    // list has no use for.
    event->ignore();
}
