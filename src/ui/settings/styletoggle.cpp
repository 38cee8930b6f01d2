#include "ui/settings/styletoggle.h"

#include "i18n/strings.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

StyleToggle::StyleToggle(const QFont &font, QWidget *parent)
    : QAbstractButton(parent), font_(font), lampOff_(picture(140)), lampOn_(picture(146)),
      lampSize_(picture(141).size())
{
    setObjectName(QStringLiteral("styleToggle"));
    // Reached with Tab; a click switches the style without taking the focus
    // from the language list.
    setFocusPolicy(Qt::TabFocus);
    // Checkable, a screen reader finds a check box with the style's state;
    // the screen keeps that state the style's.
    setCheckable(true);
}

// Both sides are scaled by the horizontal resolution, so the lamp stays round.
QRect StyleToggle::lampRect() const
{
    return QRect(0, 0, ScaleX(lampSize_.width()), ScaleX(lampSize_.height()));
}

QSize StyleToggle::sizeHint() const
{
    const QFontMetrics metrics(font_);
    // Both words are measured, whichever is shown, so the hint does not change when the style is
    // switched.
    const int text = std::max(metrics.horizontalAdvance(getString(Text::On)),
                              metrics.horizontalAdvance(getString(Text::Off)));
    return QSize(lampRect().width() + ScaleX(4) + text, lampRect().height());
}

void StyleToggle::paintEvent(QPaintEvent *)
{
    const bool black = blackStyle();
    QPainter painter(this);
    const QRect lamp = lampRect();
    drawKeyedImage(painter, black ? lampOn_ : lampOff_, lamp.left(), lamp.top(),
                   lamp.left() + lamp.width(), lamp.top() + lamp.height(), lampSize_.width(),
                   lampSize_.height());
    painter.setFont(font_);
    painter.setPen(opaque(currentPalette().text));
    painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     getString(black ? Text::On : Text::Off));
    if (hasFocus()) {
        painter.setPen(QPen(opaque(currentPalette().text), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
