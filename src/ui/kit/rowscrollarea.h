#pragma once

#include "ui/kit/rowview.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

// The vertical scroll bar of a row scroll area, painted by the kit: a groove
// in the palette's separator colour, the handle in its grey, and an arrow in
// its text colour on each step button, where the style's geometry puts them
// (so the mouse, the wheel, the keys and a screen reader find them as on any
// QScrollBar). ScaleX(14) wide, as the style's own bar is at 96 dpi. It
// saves the style's drawing of a bar, the longest part of the first paint of
// a list that scrolls.
class RowScrollBar : public QScrollBar {
public:
    explicit RowScrollBar(QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The row view of a list that scrolls (the project list, the recurring list):
// held rows on a scroll area's viewport, scrolled by pixels, with a vertical
// scroll bar when they do not fit that keeps the scrolling. It takes the
// keyboard's focus; the view paints the whole viewport.
class RowScrollArea : public QAbstractScrollArea, public RowView {
    Q_OBJECT
public:
    explicit RowScrollArea(QWidget *parent);

protected:
    // Brings the scroll bar's range up to the held rows' number and height;
    // after the rows change (a resize does it by itself).
    void updateScrollRange();

    void resizeEvent(QResizeEvent *event) override;
    int rowScrollValue() const override;
    void setRowScrollValue(int pixels) override;
};
