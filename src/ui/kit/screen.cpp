#include "ui/kit/screen.h"

#include "i18n/strings.h"
#include "ui/kit/frame.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

Screen::Screen(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QString Screen::topBarTitle() const
{
    return QStringLiteral("Zorvane");
}

Screen::SoftKey Screen::doneSoftKey(const QString &shortcut)
{
    return SoftKey {getString(Text::Done), CommandDone, nullptr, shortcut};
}

void Screen::command(int id)
{
    if (id == CommandOk || id == CommandCancel || id == CommandDone)
        finish(id);
}

void Screen::escapePressed()
{
    command(CommandCancel);
}

void Screen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Screen::finish(int result)
{
    if (finished_)
        return;
    finished_ = true;
    result_ = result;
    emit finished(result);
}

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
    if (guard && !guard->isFinished() && !programIsClosing())
        loop.exec();
    if (!guard)
        return CommandCancel;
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

int screenWidth()
{
    if (Frame *frame = Frame::instance())
        return frame->width();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size().width() : 0;
}

int screenHeight()
{
    if (Frame *frame = Frame::instance())
        return frame->height();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size().height() : 0;
}
