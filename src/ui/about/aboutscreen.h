#pragma once

#include "ui/kit/screen.h"

#include <QFont>
#include <QImage>

struct Settings;

// The About screen: the program's picture, name, version and a line about
// it, always in the white style's colours, and two painted links: "Credits"
// shows the credits text, "Donate" opens the support page in the browser.
// A tap on the picture (or Ctrl+L) switches the diagnostic log on, with a
// sound, or off, silently, for the rest of the run (settings.loggingOption).
class AboutScreen : public Screen {
    Q_OBJECT
public:
    enum class Link { None, Credits, Donate };

    explicit AboutScreen(Settings &settings, QWidget *parent = nullptr);

    QString topBarTitle() const override { return QStringLiteral("About Zorvane"); }
    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override { return doneSoftKey(); }

    // The link a tap at point (in the screen's coordinates) lands on; the
    // bounds are strict, so a tap on an edge lands on none.
    static Link linkAt(QPoint point);
    // The program's picture, where a tap switches the log.
    static QRect pictureRect();
    Link focusedLink() const { return focused_; }

    // The credits text, two paragraphs.
    static QString creditsText();
    static QString versionLine();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Shift+Tab go between "Credits" and "Donate".
    bool focusNextPrevChild(bool next) override;

private:
    void follow(Link link);
    void showCredits();
    void openDonatePage();
    void switchLog();
    void paintLink(QPainter &painter, Link link);

    Settings &settings_;
    QImage picture_;
    QImage strip_;
    QFont titleFont_;
    QFont smallFont_;
    QFont linkFont_;
    Link focused_ = Link::None;
};
