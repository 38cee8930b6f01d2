#pragma once

#include "testfiles.h"

#include "core/projectrecord.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// Writes the three files of project `name` into folder: the list holds `lines`
// (UTF-16LE with its byte-order mark), the archive and the history only the
// byte-order mark.
void writeProjectFiles(const QString &folder, const QString &name, const QStringList &lines);

// One project on disk: a fresh data directory with a store of its own, the
// project's three files written by writeProjectFiles, and its record, named
// `name`, the only one of the store's table.
class ProjectOnDisk {
public:
    explicit ProjectOnDisk(const QStringList &lines, const QString &name = QStringLiteral("Home"));

    QString path(const QString &fileName) const { return data_.path(fileName); }
    QString dir() const { return data_.dir(); }
    QString listPath() const { return path(name_ + QStringLiteral(".txt")); }
    QString archivePath() const { return path(name_ + QStringLiteral("_Archive.txt")); }
    QString historyPath() const { return path(name_ + QStringLiteral("_History.txt")); }
    QString logPath() const { return path(QStringLiteral("Zorvane.log")); }
    ProjectRecord &record() const;
    Store &store() { return data_.store; }
    Settings &settings() { return data_.settings; }

private:
    mutable DataDirFixture data_;
    QString name_;
};

}  // namespace testsupport
