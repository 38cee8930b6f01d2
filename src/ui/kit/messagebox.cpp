#include "ui/kit/messagebox.h"

#include "ui/kit/frame.h"

#include <QStringList>

#include <deque>

namespace {

std::deque<QMessageBox::StandardButton> &queuedAnswers()
{
    static std::deque<QMessageBox::StandardButton> answers;
    return answers;
}

}  // namespace

QMessageBox::StandardButton showMessage(QWidget *owner, const QString &caption, const QString &text,
                                        QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    messageLog().append(text);
    if (!queuedAnswers().empty()) {
        const QMessageBox::StandardButton answer = queuedAnswers().front();
        queuedAnswers().pop_front();
        return answer;
    }
    // A box without an owner still belongs to the frame, so it is centred on
    // it and comes to the front with it.
    QMessageBox box(icon, caption, text, buttons, owner ? owner->window() : Frame::instance());
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.raise();
    box.activateWindow();
    const auto answer = QMessageBox::StandardButton(box.exec());
    // Without a window manager nothing hands the activation back to the frame,
    // and its shortcuts would stay dead until the next click.
    if (QWidget *frame = box.parentWidget(); frame && frame->isVisible())
        frame->activateWindow();
    return answer;
}

void queueMessageAnswer(QMessageBox::StandardButton answer)
{
    queuedAnswers().push_back(answer);
}

QStringList &messageLog()
{
    static QStringList log;
    return log;
}
