/*
 * Puts a row view on a scroll area whose vertical bar holds the scroll position. RowView asks for
 * and sets that position through the two overrides at the end, so its own counter stays out of
 * use. The range must follow the rows: a resize renews it, and a subclass calls
 * updateScrollRange() after its rows change.
 */
#include "ui/kit/rowscrollarea.h"

#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

RowScrollBar::RowScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent) { }

QSize RowScrollBar::sizeHint() const
{
    return {ScaleX(14), QScrollBar::sizeHint().height()};
}

void RowScrollBar::paintEvent(QPaintEvent *)
{
    QStyleOptionSlider option;
    // The style works out the parts from this option, which carries the bar's range, value and
    // size.
    initStyleOption(&option);
    const auto part = [&](QStyle::SubControl control) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    };
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.fillRect(rect(), opaque(palette.separator));
    // Without anything to scroll, the groove stays empty.
    if (isEnabled() && maximum() > minimum())
        painter.fillRect(part(QStyle::SC_ScrollBarSlider), opaque(palette.doneText));

    // A triangle pointing up or down in the middle of each step button.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(opaque(palette.text));
    const int half = qMax(2, ScaleX(3));
    const int rise = qMax(1, ScaleY(2));
    for (const bool up : {true, false}) {
        const QRect button = part(up ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine);
        // With a rise of 2 the arrow needs 5 pixels; a lower button stays blank.
        if (button.height() < 2 * rise + 1)
            continue;
        const QPointF c = QRectF(button).center();
        // The sign turns the triangle over: for up, the tip lies above the centre and the base
        // below it.
        const qreal tip = up ? -rise : rise;
        const QPointF triangle[3] = {
            {c.x() - half, c.y() - tip}, {c.x() + half, c.y() - tip}, {c.x(), c.y() + tip}};
        painter.drawPolygon(triangle, 3);
    }
}

RowScrollArea::RowScrollArea(QWidget *parent)
    : QAbstractScrollArea(parent), RowView(this, viewport())
{
    // The scroll area takes ownership of the bar and deletes the one it had.
    setVerticalScrollBar(new RowScrollBar(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setRowScroll(RowScroll::Pixels);
    viewport()->setAutoFillBackground(false);
}

void RowScrollArea::updateScrollRange()
{
    const int content = rowTotal() * rowPitch();
    const int visible = viewport()->height();
    // Ten rows of 24 pixels in a view of 100 give a range of 0 to 140. Rows that fit give 0 to 0,
    // and the bar hides.
    verticalScrollBar()->setRange(0, qMax(0, content - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(rowPitch());
}

void RowScrollArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

int RowScrollArea::rowScrollValue() const
{
    return verticalScrollBar()->value();
}

void RowScrollArea::setRowScrollValue(int pixels)
{
    verticalScrollBar()->setValue(pixels);
}
