#pragma once

#include "core/settings.h"
#include "store/store.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);

// Every file of a folder (hidden ones too) by name with its bytes, to tell
// that nothing in it changed.
using FolderFiles = QMap<QString, QByteArray>;
FolderFiles folderFiles(const QString &folder);
// The names of the files that differ between two readings of a folder (made,
// removed or changed), each once.
QStringList changedNames(const FolderFiles &before, const FolderFiles &after);

// FF FE, then every line as UTF-16LE followed by CR LF.
QByteArray utf16File(const QStringList &lines);

// UTF-16LE bytes of text, no byte-order mark.
QByteArray utf16(const QString &text);

// A list file as a write-back leaves it: utf16File(lines) and the terminating unit.
QByteArray writtenListFile(const QStringList &lines);

// "proj.dat" bytes of the projects `names`, in that order, with no counters.
QByteArray projectTableOf(const QStringList &names);

// Puts something that is no regular file at path: a FIFO (a plain open of it
// waits for ever for the other end) or a folder.
enum class NotAFile { Fifo, Folder };
void makeNotAFile(const QString &path, NotAFile kind);

class DataDirFixture;

// A folder that holds a file takes the list file of project `name` in `data`'s
// place: no save can replace it, until makeListWritable takes it away again.
void makeListUnwritable(const DataDirFixture &data, const QString &name);
void makeListWritable(const DataDirFixture &data, const QString &name);

// A fresh data directory for one test, with a store and settings of its own on
// it; what the process shows (language, style, log) is put back to English,
// the white style and no trace, with the log in this folder, and the clock unpinned.
class DataDirFixture {
public:
    DataDirFixture();
    QString path(const QString &fileName) const;
    QString dir() const { return folder.path(); }

private:
    QTemporaryDir folder;

public:
    Settings settings;
    Store store;
};

}  // namespace testsupport
