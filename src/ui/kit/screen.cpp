/*
 * Supplies the default behaviour of a screen: Escape and the shared commands pass through
 * command() to finish(), which ends the screen once.
 */
#include "ui/kit/screen.h"

#include "i18n/strings.h"

#include <QKeyEvent>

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
        // Returning without the base class leaves the event accepted, so Escape does not travel on
        // to the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

void Screen::finish(int result)
{
    // The first result stands; a later call neither changes it nor emits again.
    if (finished_)
        return;
    // The state is set before the signal, so slots already see the final result.
    finished_ = true;
    result_ = result;
    emit finished(result);
}
