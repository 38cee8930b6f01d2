#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

class QFile;

// Why a file could not be opened or read.
enum class FileProblem {
    None,
    Missing,
    Folder,
    NotRegularFile,  // a FIFO, a socket or a device
    NoPermission,
    ReadFailed,  // any other error of the open or of a read
};

// Opens file (by its fileName()) in mode, but only a regular file: a folder,
// FIFO, socket or device of that name is refused before it is opened, and the
// open itself never blocks (a FIFO that appears in between is refused too).
// A mode that writes creates a missing file unless it holds ExistingOnly.
// None when file is open; it is open on a descriptor, so (as Qt does for such a
// file) it keeps no name: ask the path for anything else.
FileProblem openRegularFile(QFile &file, QIODevice::OpenMode mode);

// The whole rest of an open file; nullopt when a read fails.
std::optional<QByteArray> readRest(QFile &file);

// Writes all of bytes to device; false on any short or failed write.
bool writeAll(QIODevice &device, const QByteArray &bytes);

// Replaces the file at path with bytes in one step: a temporary file is written,
// flushed and fsynced, renamed over the old one, and the folder is fsynced. On
// any failure the old file stays whole and false is returned.
bool saveFileAtomically(const QString &path, const QByteArray &bytes);

// The same for content that writeContent writes into the temporary file
// itself (so a large text is written from where it is held, without a copy);
// writeContent returns false when a write failed, and the old file stays whole.
bool saveFileAtomicallyFrom(const QString &path,
                            const std::function<bool(QIODevice &)> &writeContent);

// True when name is one saveFileAtomically would give the temporary file of
// the file named target while it writes: target, a dot and six ASCII letters
// (QSaveFile's pattern). A save killed half-way leaves such a file behind.
bool isSaveTemporaryName(QStringView name, QStringView target);

// True when name is one copyToTemporaryBeside gives its temporary file.
bool isCopyTemporaryName(QStringView name);

// Copies the file at source into a new temporary file in the folder of target,
// a chunk at a time, then flushes and fsyncs it; target itself is not touched.
// After every chunk keepGoing (when given) hears the bytes copied so far and
// may return false to stop. The temporary file's name begins with a dot and
// holds neither ".txt" nor ".dat", so a leftover is never taken for a data
// file. Returns its path; empty when the copy failed or was stopped (the
// temporary file is then removed).
QString copyToTemporaryBeside(const QString &source, const QString &target,
                              const std::function<bool(qint64)> &keepGoing = {});

// Puts a temporary file made by copyToTemporaryBeside in target's place in one
// step (a rename that replaces target), then fsyncs the folder. False when the
// rename failed; the temporary file is then left for the caller to remove.
bool renameOver(const QString &temporary, const QString &target);

enum class AppendOpen { CreateIfMissing, ExistingOnly };

// Appends one line (the bytes of a UTF-16LE text line, its CR LF included) to a
// UTF-16 file, flushes and fsyncs it. A file that is empty first gets the
// byte-order mark when withByteOrderMark; a file whose size is odd or that does
// not end in CR LF (a torn earlier append) first gets what aligns it and a
// line break, so the new line is whole and readable. Only a regular file is
// appended to. False when the file could not be opened or read, or the write
// or its fsync failed; the file is then cut back to what it held before.
bool appendUtf16Line(const QString &path, const QByteArray &lineBytes, AppendOpen open,
                     bool withByteOrderMark);

// Creates a file that must not exist yet (never opens or empties an existing
// one), writes bytes, flushes and fsyncs it. False when the file existed or
// could not be created, or the write failed (the new file is then removed).
bool createNewFile(const QString &path, const QByteArray &bytes);

// Appends bytes to an 8-bit regular file (created when missing), flushes and
// fsyncs it; a failed append is cut back off.
bool appendBytes(const QString &path, const QByteArray &bytes);

// The bytes of text as UTF-16LE code units.
QByteArray utf16LeBytes(QStringView text);
