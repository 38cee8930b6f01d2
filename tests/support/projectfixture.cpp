/*
 * Puts a project on disk for a test, its three files and a store table with its record, so that
 * both agree on the name.
 */
#include "projectfixture.h"

#include <vector>

namespace testsupport {

void writeProjectFiles(const QString &folder, const QString &name, const QStringList &lines)
{
    const QString stem = folder + QLatin1Char('/') + name;
    writeBytes(stem + QStringLiteral(".txt"), utf16File(lines));
    writeBytes(stem + QStringLiteral("_Archive.txt"), utf16File({}));
    writeBytes(stem + QStringLiteral("_History.txt"), utf16File({}));
}

ProjectOnDisk::ProjectOnDisk(const QStringList &lines, const QString &name) : name_(name)
{
    ProjectRecord record;
    record.setName(name);
    data_.store.table.projects = std::vector<ProjectRecord> {record};
    data_.store.table.projectCount = 1;
    writeProjectFiles(dir(), name, lines);
}

// Refers into the store's own vector, so replacing or growing table.projects leaves the reference
// dangling.
ProjectRecord &ProjectOnDisk::record() const
{
    return (*data_.store.table.projects)[0];
}

}  // namespace testsupport
