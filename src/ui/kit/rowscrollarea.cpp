#include "ui/kit/rowscrollarea.h"

#include <QScrollBar>

RowScrollArea::RowScrollArea(QWidget *parent)
    : QAbstractScrollArea(parent), RowView(this, viewport())
{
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
