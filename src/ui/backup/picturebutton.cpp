#include "ui/backup/picturebutton.h"

#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

PictureButton::PictureButton(int normalPicture, int pressedPicture, int disabledPicture,
                             QWidget *parent)
    : QAbstractButton(parent), normal_(picture(normalPicture)), pressed_(picture(pressedPicture)),
      disabled_(picture(disabledPicture))
{
    // Focus comes by Tab and by click, so a clicked button goes on showing its pressed face until
    // the focus leaves it.
    setFocusPolicy(Qt::StrongFocus);
}

const QImage &PictureButton::currentFace() const
{
    // Tested first, so disabled wins over down or focused.
    if (!isEnabled())
        return disabled_;
    if (isDown() || hasFocus())
        return pressed_;
    return normal_;
}

// Every face is drawn from the normal face's size, as the three pictures are
// meant to be the same size.
void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawKeyedImage(painter, currentFace(), 0, 0, width(), height(), normal_.width(),
                   normal_.height());
    painter.setFont(textFont());
    painter.setPen(opaque(PictureButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shownText());
    if (hasFocus())
        paintFocusRing(painter, rect());
}

int PictureButton::textRoom() const
{
    return std::max(1, width() - 2 * ScaleX(PictureButtonMarginUnits));
}

namespace {

// Two thirds of the button font: a long word stays whole and readable.
int smallestPixelSize(const QFont &font)
{
    return font.pixelSize() * 2 / 3;
}

}  // namespace

int PictureButton::neededWidth() const
{
    QFont font = fonts().buttonFont;
    font.setPixelSize(smallestPixelSize(font));
    // One pixel more: the advance is rounded, the ellipsis counts the fractions.
    return QFontMetrics(font).horizontalAdvance(text()) + 1 + 2 * ScaleX(PictureButtonMarginUnits);
}

QFont PictureButton::textFont() const
{
    QFont font = fonts().buttonFont;
    const int smallest = smallestPixelSize(font);
    while (font.pixelSize() > smallest && QFontMetrics(font).horizontalAdvance(text()) > textRoom())
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// Centred and cut at both ends, a word reads as another ("ederherstel").
QString PictureButton::shownText() const
{
    return QFontMetrics(textFont()).elidedText(text(), Qt::ElideRight, textRoom());
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is left out so that a held key presses once; Space is the base class's work.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
