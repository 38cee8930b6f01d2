#include "ui/kit/messagebox.h"

#include "ui/kit/frame.h"

#include <QEventLoop>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <vector>

namespace {

std::deque<QMessageBox::StandardButton> &queuedAnswers()
{
    static std::deque<QMessageBox::StandardButton> answers;
    return answers;
}

std::vector<QPointer<QMessageBox>> &shownBoxes()
{
    static std::vector<QPointer<QMessageBox>> boxes;
    return boxes;
}

// Shows the box and waits for its answer. The box is not modal in Qt's sense:
// a window blocked by a modal one never hears the window system's close
// request, so closing the program while the box is up would be lost. The
// frame blocks its own input instead and remembers the close.
QMessageBox::StandardButton waitForAnswer(QMessageBox &box)
{
    QPointer<Frame> frame = Frame::instance();
    if (frame)
        frame->messageBoxOpened(&box);
    shownBoxes().emplace_back(&box);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.setWindowModality(Qt::NonModal);
    box.show();
    box.raise();
    box.activateWindow();
    loop.exec(QEventLoop::DialogExec);
    std::erase(shownBoxes(), QPointer<QMessageBox>(&box));
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    box.hide();
    if (frame)
        frame->messageBoxClosed(&box);
    return answer;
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
    const QMessageBox::StandardButton answer = waitForAnswer(box);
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

QMessageBox *shownMessageBox()
{
    for (auto it = shownBoxes().rbegin(); it != shownBoxes().rend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

void dismissShownMessageBoxes()
{
    for (const QPointer<QMessageBox> &box : shownBoxes()) {
        if (!box)
            continue;
        // Closing takes the box's Escape answer; a box without one is rejected.
        box->close();
        if (box->isVisible())
            box->reject();
    }
}

QStringList &messageLog()
{
    static QStringList log;
    return log;
}
