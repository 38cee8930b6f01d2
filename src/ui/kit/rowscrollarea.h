#pragma once

#include "ui/kit/rowview.h"

#include <QAbstractScrollArea>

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
