/*
 * Draws a button from one of three pictures, picked afresh at each paint from the enabled, down
 * and focus states, and adds Return and Enter to the keys that press it.
 */
#include "ui/backup/picturebutton.h"

#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"

#include <QKeyEvent>
#include <QPainter>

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
    painter.setFont(fonts().buttonFont);
    painter.setPen(opaque(PictureButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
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
