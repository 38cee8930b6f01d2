#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box of the program goes through here, so tests can answer it:
// queueMessageAnswer() makes the next box return that answer without showing.
QMessageBox::StandardButton showMessage(QWidget *owner, const QString &caption,
                                        const QString &text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);

void queueMessageAnswer(QMessageBox::StandardButton answer);

// The texts of the boxes shown or answered so far (tests clear it).
QStringList &messageLog();
