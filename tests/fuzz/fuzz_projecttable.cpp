// "proj.dat" as the store loads it: every record's files stay inside the data
// directory, the checks of a new name hold, a saved table is whole records, and
// saving is idempotent (a saved table, loaded and saved again, gives the same bytes).

#include "fuzzfolder.h"

#include "core/appcontext.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"

namespace {

void checkFilesStayInside(const QString &dir)
{
    for (int i = 0; i < app().table.projectCount; ++i) {
        for (const QStringView suffix : {ListSuffix, HistorySuffix, ArchiveSuffix}) {
            const QString path = projectFilePath(i, suffix);
            if (path.isEmpty())
                continue;
            if (!path.startsWith(dir + QLatin1Char('/')) ||
                path.indexOf(QLatin1Char('/'), dir.size() + 1) >= 0)
                fuzzfolder::fail("a record's file lies outside the data directory");
        }
        checkNewProjectName((*app().table.projects)[size_t(i)].nameString());
    }
}

QByteArray saveAgain(const QString &table)
{
    app().table.projectsDirty = 1;
    saveProjectData();
    if (app().table.projectsDirty != 0)
        fuzzfolder::fail("the table was not saved");
    const QByteArray bytes = fuzzfolder::readFile(table);
    if (bytes.size() % ProjectRecordSize != 0)
        fuzzfolder::fail("a saved table is not whole records");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString dir = fuzzfolder::freshDataDir();
    const QString table = dir + QStringLiteral("/proj.dat");
    fuzzfolder::writeFile(table, data, size);
    getProjectData(nullptr);
    checkFilesStayInside(dir);
    const QByteArray once = saveAgain(table);
    getProjectData(nullptr);
    if (saveAgain(table) != once)
        fuzzfolder::fail("saving a saved table changed it");
    if (app().table.projectCount > 0)
        removeProject(nullptr, size > 0 ? data[0] % app().table.projectCount : 0);
    return 0;
}
