#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes all of bytes to device; false on any short or failed write.
bool writeAll(QIODevice &device, const QByteArray &bytes);

// Replaces the file at path with bytes in one step: a temporary file is written,
// flushed and fsynced, renamed over the old one, and the folder is fsynced. On
// any failure the old file stays whole and false is returned.
bool saveFileAtomically(const QString &path, const QByteArray &bytes);

enum class AppendOpen { CreateIfMissing, ExistingOnly };

// Appends one line (the bytes of a UTF-16LE text line, its CR LF included) to a
// UTF-16 file, flushes and fsyncs it. A file that is empty first gets the
// byte-order mark when withByteOrderMark; a file whose size is odd or that does
// not end in CR LF (a torn earlier append) first gets what aligns it and a
// line break, so the new line is whole and readable. False when the file could
// not be opened or the write failed.
bool appendUtf16Line(const QString &path, const QByteArray &lineBytes, AppendOpen open,
                     bool withByteOrderMark);

// Creates a file that must not exist yet (never opens or empties an existing
// one), writes bytes, flushes and fsyncs it. False when the file existed or
// could not be created, or the write failed (the new file is then removed).
bool createNewFile(const QString &path, const QByteArray &bytes);

// Appends bytes to an 8-bit file (created when missing), flushes and fsyncs it.
bool appendBytes(const QString &path, const QByteArray &bytes);

// The bytes of text as UTF-16LE code units.
QByteArray utf16LeBytes(QStringView text);
