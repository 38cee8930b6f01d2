#pragma once

#include "ui/kit/screen.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QShortcut;
class QToolButton;

// The frame's top bar: the current screen's title and, where the screen asks
// for it, the "ok" button that sends CommandOk.
class TopBar : public QWidget {
public:
    explicit TopBar(QWidget *parent);
    void showScreen(Screen *screen);
    QToolButton *okButton() const { return ok_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<Screen> screen_;
    QString title_;
    QToolButton *ok_ = nullptr;
};

// The frame's bottom bar: the current screen's left and right soft keys, each
// half the bar wide. A key with a menu opens it above the key.
class SoftKeyBar : public QWidget {
public:
    explicit SoftKeyBar(QWidget *parent);
    void showScreen(Screen *screen);
    QToolButton *leftButton() const { return left_; }
    QToolButton *rightButton() const { return right_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void bindKey(QToolButton *button, const Screen::SoftKey &key, bool isLeft);
    void press(bool isLeft);

    QPointer<Screen> screen_;
    Screen::SoftKey leftKey_;
    Screen::SoftKey rightKey_;
    QToolButton *left_ = nullptr;
    QToolButton *right_ = nullptr;
    std::vector<QShortcut *> shortcuts_;
};

// "Done (Ctrl+Q)": a key's text with its shortcuts, for tooltips.
QString withShortcutHint(const QString &text, const QString &shortcut);
