#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// What the crash test and its driver say about a data directory's files.
namespace crashfiles {

// File name -> SHA-1 of its bytes (hex), for every data file of dir. A save's
// expected files may name more than one version, separated by commas.
using Snapshot = QMap<QString, QByteArray>;

QByteArray hashOf(const QByteArray &bytes);

// A temporary file of an atomic save: the name of a data file (proj.dat or a
// .txt file), a dot and six letters or digits, as the save names it.
bool isTemporaryName(const QString &fileName);

// The data files of dir (every regular file but the temporary ones).
Snapshot dataFiles(const QString &dir);
QStringList temporaryFiles(const QString &dir);

// "name=hash name=hash ..." with the names percent-encoded, and back.
QByteArray describe(const Snapshot &files);
Snapshot parse(const QByteArray &description);

// The versions a history or archive file passes through when one save appends
// several lines to it: `before` with each of the first lines of what follows it
// in `after`, one by one (neither itself). Empty when after does not extend before.
QList<QByteArray> linesAppendedOneByOne(const QByteArray &before, const QByteArray &after);

// Makes `to` hold exactly the data files of `from` (a fresh copy).
void copyDataFiles(const QString &from, const QString &to);

}  // namespace crashfiles
