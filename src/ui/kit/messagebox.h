#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box of the program goes through here, so tests can answer it:
// queueMessageAnswer() makes the next box return that answer without showing.
// defaultButton is the one Enter chooses (NoButton: the box's own choice).
QMessageBox::StandardButton
showMessage(QWidget *owner, const QString &caption, const QString &text, QMessageBox::Icon icon,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

void queueMessageAnswer(QMessageBox::StandardButton answer);

// The texts of the boxes shown or answered so far (tests clear it).
QStringList &messageLog();
