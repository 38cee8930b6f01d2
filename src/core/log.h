#pragma once

#include <QByteArray>
#include <QString>

// Appends one line to "Zorvane.log" in the data directory: the 17-byte time
// stamp "dd.mm,hh:mm:ss - ", the message, CR LF. With logging off only
// exception notes (messages that begin with '*') are written. Returns 1 when
// the line was written, 0 otherwise.
int writeLog(const QByteArray &message);

// Where the log goes and whether trace lines are wanted: the log is the
// process's, like Qt's own message handler, so whoever opens a data folder
// or changes the logging setting tells it here. No folder: nothing is written.
void setLogFolder(const QString &dataDir);
void setTracing(bool on);

// True while trace lines are wanted; callers test it before building a message.
bool tracing();

// "** Exception: <operation> **", written whatever the logging setting says.
void writeExceptionNote(const char *operation);

// A text converted for the 8-bit log (Latin-1): every character without a
// Latin-1 form (a surrogate pair counts as one) and every control character
// becomes '?', so a value can never break or forge a log line.
QByteArray logText(const QString &text);
