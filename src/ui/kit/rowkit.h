#pragma once

#include <QRect>
#include <QRgb>
#include <Qt>

class QPainter;

// The pieces the list screens and the history and archive viewers draw their
// rows from. Lengths are pixels in the painter's coordinates; right and bottom
// edges are excluded, as in GDI.

// Where a row's text goes: from (left, top) to ScaleX(16) before the row's
// right edge when the project list scrolls (else ScaleX(1)), and to ScaleY(3)
// above the row's bottom edge.
QRect rowTextRect(const QRect &row, int left, int top, bool projectListScrolls);

// The thin line under an unselected row: ScaleX(1) wide in the palette's
// separator colour, ScaleY(2) below the bottom edge of the row's text
// rectangle, from x = ScaleY(5) to ScaleY(5) before the screen's right edge.
void paintRowSeparator(QPainter &painter, int textBottom, int screenRight);

// What a list's page indicator shows and how.
struct PageIndicator {
    int currentPage = 0;  // the page shown, from 0
    int lastPage = 0;  // the number of the last page, from 0
    QRgb colour = 0;
    // The indicator's box begins this many design units left of the screen's right edge.
    int leftUnits = 30;
    // Where the text sits in the box: at its top, or centred (Qt::AlignVCenter).
    Qt::Alignment vertical = Qt::AlignTop;
};

// Draws "currentPage + 1 / lastPage + 1" in pageFont over the lower right
// corner of the list whose rectangle is `list`. The box runs from
// screenRight - ScaleX(leftUnits) to the list's right edge, and from ScaleY(18)
// above the list's bottom edge to it; a number too wide for the box moves the
// text left rather than being cut off.
void paintPageIndicator(QPainter &painter, const PageIndicator &indicator, const QRect &list,
                        int screenRight);
