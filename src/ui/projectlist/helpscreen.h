#pragma once

#include "ui/kit/screen.h"

class QTextBrowser;
class QUrl;

// The help page on a screen of the program's own, for a desktop that cannot
// open it in a browser: the page, read-only, at the section its URL names;
// its links lead within the page. "Done" or Escape closes it.
class HelpScreen : public Screen {
    Q_OBJECT
public:
    explicit HelpScreen(const QUrl &page, QWidget *parent = nullptr);

    SoftKey leftSoftKey() const override;

    QTextBrowser *browser() const { return browser_; }

private:
    QTextBrowser *browser_;
};
