#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The file steps of a backup and a restore. A set of files is written with no
// sync of its own, then made durable in one batch, then renamed into place,
// then each folder changed is synced once: a crash before the batch sync
// leaves files that no name of the set points to yet, and one after it finds
// them whole. Syncing each file as it is written would cost one wait on the
// disk per file (and one more per folder), which made a backup of a few
// hundred lists many times slower than a plain copy.

enum class CopyResult { Copied, Failed, Cancelled };

// The path of `name` in `folder`.
inline QString pathIn(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// Copies the regular file at source (never read through a symbolic link in
// its place) into a new file at target, which must not exist yet, a chunk at
// a time; the copy gets `mode` as its permissions (harmlessly not where the
// file system keeps none). Nothing is synced. After every chunk keepGoing
// (when given) hears the bytes copied so far and may return false to stop.
// A copy that fails or is stopped is removed again.
CopyResult copyUnsynced(const QString &source, const QString &target, unsigned mode,
                        const std::function<bool(qint64)> &keepGoing = {});

// Whether the regular files at a and b (neither through a link in its
// place) hold the same bytes; false when one cannot be read. They are read
// in chunks that start small (files that differ mostly do so early) and grow
// to a megabyte; after every chunk keepGoing (when given) hears the bytes
// compared so far and may return false to stop (false is then returned).
bool sameBytes(const QString &a, const QString &b,
               const std::function<bool(qint64)> &keepGoing = {});

// Gives the file at from a second name, to (which must not exist yet); false
// where the file system has no hard links or the link failed.
bool hardLink(const QString &from, const QString &to);

// The permissions copyUnsynced gives a file that takes the place of
// `replaced` (when it exists) or else copies `source`.
unsigned copyMode(const QString &source, const QString &replaced = {});

// Above this many files a batch is made durable by one syncfs() of the file
// system that holds them; up to it by one fdatasync() each, so a set of one
// file costs what a sync per file cost. syncfs() also writes what other
// programs left unwritten on that file system: on a busy disk that can cost
// more than a few fdatasync(), never more than the many it replaces. Where
// bench_backup measured it (an SSD), one syncfs() matched one fdatasync() and
// was twice as fast from four files on, ten times from 64.
inline constexpr int SyncEachUpTo = 4;

// Makes the data of the files at paths (all in one file system, that of
// folder) durable; false when a sync failed.
bool syncFileBatch(const QString &folder, const QStringList &paths);

// The same, by the given way, for the bench's measures.
enum class BatchSync { Each, FileSystem };
bool syncFileBatchBy(BatchSync way, const QString &folder, const QStringList &paths);

// fsync() of a folder, which makes the names made, renamed or removed in it
// durable; false when it failed.
bool syncFolder(const QString &folder);

// Renames from onto to (replacing a file there); false when it failed.
bool renamePath(const QString &from, const QString &to);

enum class Exchange { Exchanged, NotSupported, Failed };

// Swaps the names of two folders in one step (renameat2 RENAME_EXCHANGE).
// NotSupported where the file system cannot (a FAT card says EINVAL): the
// caller then takes the way of two renames.
Exchange exchangeFolders(const QString &a, const QString &b);

// Removes path, a folder with all below it or a file; true when it is gone.
bool removeTree(const QString &path);

// Makes `to` hold what `from` holds, a folder with everything below it or a
// file or symbolic link: a hard link where the file system has them (no
// bytes copied), else a copy; links are made again as links. The files
// copied are added to `written` for the batch sync. False when one could not
// be carried.
bool carryEntry(const QString &from, const QString &to, QStringList &written);
