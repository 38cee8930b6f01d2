#pragma once

#include <QWidget>

#include <functional>

// What a screen reader finds of a button a screen paints in its header band
// (the back "<" and the add "+"): an accessible push button over the painted
// one, with its name and a press action that does what a tap does. It paints
// nothing and lets every mouse event through to the screen, so the band looks
// and answers as before.
class HeaderButtonAccess : public QWidget {
    Q_OBJECT
public:
    HeaderButtonAccess(QWidget *screen, const QString &name, std::function<void()> press);

    void press() const;

private:
    std::function<void()> press_;
};
