#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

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

// Whether a symbolic link in a file's own place (the last part of its path) is
// followed. The data files are never reached through one: a link there can lead
// out of the data folder, to a file the program must not rewrite. A link among
// the folders above is followed either way (the data folder may be one).
enum class FinalLink { Refuse, Follow };

// Opens file (by its fileName()) in mode, but only a regular file: a folder,
// FIFO, socket or device of that name is refused before it is opened, and the
// open itself never blocks (a FIFO that appears in between is refused too).
// With FinalLink::Refuse a symbolic link of that name is refused as well
// (NotRegularFile), also one that appears in between (O_NOFOLLOW).
// A mode that writes creates a missing file unless it holds ExistingOnly.
// None when file is open; it is open on a descriptor, so (as Qt does for such a
// file) it keeps no name: ask the path for anything else.
FileProblem openRegularFile(QFile &file, QIODevice::OpenMode mode,
                            FinalLink link = FinalLink::Follow);

// The whole rest of an open file; nullopt when a read fails.
std::optional<QByteArray> readRest(QFile &file);

// The text of a line file's bytes: UTF-16LE after its byte-order mark or where
// zero bytes show it (the mark kept, a last odd byte dropped), else UTF-8.
QString textOfLineFileBytes(const QByteArray &bytes);

// Writes all of bytes to device; false on any short or failed write.
bool writeAll(QIODevice &device, const QByteArray &bytes);

// Replaces the file at path with bytes in one step: a temporary file beside it
// (unnamed where the file system allows, and named as isSaveTemporaryName
// tells only for the rename) is written, flushed and synced once, given the
// old file's permissions and renamed over the old one, and the folder is
// fsynced (or, while a FolderSyncs is open on this thread, once at its end).
// A symbolic link at path is refused (nothing is written) unless link is
// FinalLink::Follow, which saves in the place the link leads to; the rename
// itself never writes through a link. On any failure the old file stays whole,
// no temporary file is left, and false is returned.
bool saveFileAtomically(const QString &path, const QByteArray &bytes,
                        FinalLink link = FinalLink::Refuse);

// The same for content that writeContent writes into the temporary file
// itself (so a large text is written from where it is held, without a copy);
// writeContent returns false when a write failed, and the old file stays whole.
bool saveFileAtomicallyFrom(const QString &path,
                            const std::function<bool(QIODevice &)> &writeContent,
                            FinalLink link = FinalLink::Refuse);

// While one is open on a thread, the folder fsyncs that this thread's saves
// owe (saveFileAtomically, renameOver, createNewFile, a first line that makes
// its file) wait in it and are made when it closes, each folder once: a
// command that replaces a list and "proj.dat" syncs their folder once, before
// it answers. The data of every file is still synced by the call that writes
// it. One opened while another is open takes its own folders.
class FolderSyncs {
public:
    FolderSyncs();
    ~FolderSyncs();
    FolderSyncs(const FolderSyncs &) = delete;
    FolderSyncs &operator=(const FolderSyncs &) = delete;

    // Syncs the folders that wait (and keeps collecting); false when a sync failed.
    bool syncNow();

    // Hands the folder (its encoded path) to the one opened last on this
    // thread; false when none is open (the caller syncs it at once).
    static bool take(const QByteArray &folder);

private:
    std::vector<QByteArray> folders_;
    FolderSyncs *outer_;
};

// True when name is one saveFileAtomically would give the temporary file of
// the file named target while it writes: target, a dot and six ASCII letters
// (QSaveFile's pattern). A save killed half-way leaves such a file behind.
bool isSaveTemporaryName(QStringView name, QStringView target);

// True when name is one copyToTemporaryBeside gives its temporary file.
bool isCopyTemporaryName(QStringView name);

// Copies the file at source into a new temporary file in the folder of target,
// a chunk at a time, then flushes and syncs it; target itself is not touched.
// After every chunk keepGoing (when given) hears the bytes copied so far and
// may return false to stop. The temporary file's name begins with a dot and
// holds neither ".txt" nor ".dat", so a leftover is never taken for a data
// file. Returns its path; empty when the copy failed or was stopped (the
// temporary file is then removed).
QString copyToTemporaryBeside(const QString &source, const QString &target,
                              const std::function<bool(qint64)> &keepGoing = {});

// Puts a temporary file made by copyToTemporaryBeside in target's place in one
// step (a rename that replaces target), then fsyncs the folder (as FolderSyncs
// tells). False when the rename failed; the temporary file is then left for the
// caller to remove.
bool renameOver(const QString &temporary, const QString &target);

enum class AppendOpen { CreateIfMissing, ExistingOnly };

// Appends one line or more (the bytes of UTF-16LE text lines, their CR LF
// included) to a UTF-16 file in one write, and syncs it once. A file that is
// empty first gets the byte-order mark when withByteOrderMark; a file whose
// size is odd or that does not end in CR LF (a torn earlier append) first gets
// what aligns it and a line break, so the new line is whole and readable. Only
// a regular file is appended to, never one reached through a symbolic link in
// its place. A file this call creates has its folder synced too (as
// FolderSyncs tells). False when the file could not be opened or read, or the
// write or its sync failed; the file is then cut back to what it held before
// (a file the call created is removed again) and that is synced, before the
// call returns.
bool appendUtf16Line(const QString &path, const QByteArray &lineBytes, AppendOpen open,
                     bool withByteOrderMark);

// Makes the data of the open file durable: fdatasync, which also stores a
// changed size. False when it failed.
bool syncFileData(int fd);

// Puts an open file back to `size` bytes after a write at `from` (no more than
// `size`) failed: what lies at from..size must be zero bytes (the padding a
// write-back leaves), and it is made so again. The cut is synced. False when
// the file could not be cut back or synced: it may then end in a torn write.
bool cutBackAfterFailedWrite(int fd, qint64 from, qint64 size);

// Creates a file that must not exist yet (never opens or empties an existing
// one, nor writes through a symbolic link of that name), writes bytes, flushes
// and syncs it, then its folder. False when the file existed or could not be
// created, or the write failed (the new file is then removed).
bool createNewFile(const QString &path, const QByteArray &bytes);

// Appends bytes to an 8-bit regular file (created when missing), flushes and
// syncs it; a failed append is cut back off.
bool appendBytes(const QString &path, const QByteArray &bytes);

// The bytes of text as UTF-16LE code units.
QByteArray utf16LeBytes(QStringView text);
