/*
 * Fills a screen with one frameless text browser, which is the screen's child and is destroyed
 * with it, and offers "Done" as the left soft key.
 */
#include "ui/projectlist/helpscreen.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpScreen::HelpScreen(const QUrl &page, QWidget *parent)
    : Screen(parent), browser_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpScreen"));
    browser_->setObjectName(QStringLiteral("helpText"));
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setOpenExternalLinks(true);
    browser_->setSource(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // Focus given to the screen passes to the browser, so the keyboard scrolls the text at once.
    setFocusProxy(browser_);
}

Screen::SoftKey HelpScreen::leftSoftKey() const
{
    return doneSoftKey(QStringLiteral("Ctrl+Return"));
}
