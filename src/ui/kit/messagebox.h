#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box of the program goes through here, so tests can answer it:
// queueMessageAnswer() makes the next box return that answer without showing.
// defaultButton is the one Enter chooses (NoButton: the box's own choice).
// While the box is up the frame takes no input, and closing the window then
// waits until the box is answered and the caller has acted on the answer.
QMessageBox::StandardButton
showMessage(QWidget *owner, const QString &caption, const QString &text, QMessageBox::Icon icon,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

void queueMessageAnswer(QMessageBox::StandardButton answer);

// The box on screen now (the latest, when one opened over another), or nullptr.
QMessageBox *shownMessageBox();

// Answers every box on screen as Escape would (No to a question), for when
// nobody is there to answer: the program was told to end by a signal.
void dismissShownMessageBoxes();

// The texts of the boxes shown or answered so far (tests clear it).
QStringList &messageLog();
