/*
 * Blocks an opener in a nested event loop until its screen finishes or is destroyed, or the
 * program starts closing, then hides the screen and hands back its result.
 */
#include "ui/kit/modal.h"

#include "ui/kit/frame.h"

#include <QEventLoop>
#include <QPointer>

int runModal(Screen *screen)
{
    if (!screen)
        return CommandCancel;
    Frame *frame = Frame::instance();
    if (screen->isFinished() || programIsClosing())
        return screen->result();

    QPointer<Screen> guard(screen);
    QEventLoop loop;
    QObject::connect(screen, &Screen::finished, &loop, &QEventLoop::quit);
    QObject::connect(screen, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (frame) {
        QObject::connect(frame, &Frame::programClosing, &loop, &QEventLoop::quit);
        frame->openScreen(screen);
    } else {
        screen->show();
    }
    // A quit() sent before exec() is lost, so a screen that finished while being opened must not
    // enter the loop.
    if (guard && !guard->isFinished() && !programIsClosing())
        loop.exec();
    if (!guard)
        return CommandCancel;
    // The frame may have gone while the loop ran, so the pointer is compared before it is used.
    if (frame && Frame::instance() == frame)
        frame->closeScreen(screen);
    else
        screen->hide();
    return screen->result();
}

bool programIsClosing()
{
    return Frame::instance() && Frame::instance()->isClosing();
}
