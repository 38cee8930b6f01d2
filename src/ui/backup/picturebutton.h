#pragma once

#include <QAbstractButton>
#include <QImage>

// A push button drawn from three pictures: its normal face, the face while it
// is pressed or has the focus, and the face while it is disabled, each
// stretched over the whole button with its top-left colour transparent; the
// text is centred on it in the button font and the buttons' fixed blue.
// Space, Return and Enter press it when it has the focus.
class PictureButton : public QAbstractButton {
public:
    PictureButton(int normalPicture, int pressedPicture, int disabledPicture,
                  QWidget *parent = nullptr);

    // The face it shows now.
    const QImage &currentFace() const;
    // The text's font: the button font, a few pixels smaller (down to two
    // thirds) where a translation is wider than the button, and the text as
    // drawn in it: whole, or with an ellipsis when even that is too wide.
    QFont textFont() const;
    QString shownText() const;
    // The width at which the text fits whole in its smallest font.
    int neededWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int textRoom() const;

    QImage normal_;
    QImage pressed_;
    QImage disabled_;
};

// What the text keeps clear of the button's left and right edges, in design units.
inline constexpr int PictureButtonMarginUnits = 3;

// The text colour of picture buttons, the same in both styles.
inline constexpr QRgb PictureButtonText = 0xFF00009C;
