/*
 * Works out where a row's text goes and paints the separator and the page number of a list, all
 * from the edges the caller passes in.
 */
#include "ui/kit/rowkit.h"

#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

QRect rowTextRect(const QRect &row, int left, int top, bool projectListScrolls)
{
    const int rightMargin = projectListScrolls ? ScaleX(16) : ScaleX(1);
    return rectFromEdges(left, top, row.x() + row.width() - rightMargin,
                         row.y() + row.height() - ScaleY(3));
}

void paintRowSeparator(QPainter &painter, int textBottom, int screenRight)
{
    fillPenLine(painter, ScaleY(5), screenRight - ScaleY(5), textBottom + ScaleY(2), ScaleX(1),
                currentPalette().separator);
}

void paintPageIndicator(QPainter &painter, const PageIndicator &indicator, const QRect &list,
                        int screenRight)
{
    const QString text =
        QStringLiteral("%1 / %2").arg(indicator.currentPage + 1).arg(indicator.lastPage + 1);
    const QFont &font = fonts().pageFont;
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int right = list.x() + list.width();
    const int bottom = list.y() + list.height();
    // The smaller left edge wins. At scale 1 with both right edges at 400 and 30 units, the box
    // starts at 370, but a text 42 wide moves it to 358.
    const int left = std::min(screenRight - ScaleX(indicator.leftUnits), right - textWidth);
    const QRect box = rectFromEdges(left, bottom - ScaleY(18), right, bottom);
    // The font, clip and pen set here must not reach what the caller paints next.
    painter.save();
    painter.setFont(font);
    painter.setClipRect(box);
    painter.setPen(opaque(indicator.colour));
    painter.drawText(box, Qt::AlignLeft | indicator.vertical | Qt::TextSingleLine, text);
    painter.restore();
}
