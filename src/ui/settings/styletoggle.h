#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QImage>

// The black-style switch of the Settings screen, drawn by itself in the
// current style: the lamp (green on black when the black style is on, red on
// white when it is off) at its top-left corner and "On" or "Off" at its right
// edge. It only shows the style; its clicked() signal (a click, a tap or
// Space) is where the screen switches it.
class StyleToggle : public QAbstractButton {
    Q_OBJECT
public:
    StyleToggle(const QFont &font, QWidget *parent);

    // Where the lamp is drawn, in the toggle's coordinates.
    QRect lampRect() const;
    // The lamp and, right of it, the wider of "On" and "Off" in the current
    // language: a toggle this wide never draws its text over the lamp.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont font_;
    QImage lampOff_;  // red on white, 140
    QImage lampOn_;  // green on black, 146
    QSize lampSize_;  // the green lamp on white, 141, gives the size both are drawn at
};
