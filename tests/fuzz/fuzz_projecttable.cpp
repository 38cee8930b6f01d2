// "proj.dat" as the store loads it: every record's files stay inside the data
// directory, the checks of a new name hold, a saved table is whole records, and
// saving is idempotent (a saved table, loaded and saved again, gives the same bytes).

#include "fuzzfolder.h"

#include "store/projectfiles.h"
#include "store/projecttable.h"

namespace {

void checkFilesStayInside(Store &store, const QString &dir)
{
    for (int i = 0; i < store.table.projectCount; ++i) {
        for (const QStringView suffix : {ListSuffix, HistorySuffix, ArchiveSuffix}) {
            const QString path = projectFilePath(store, i, suffix);
            if (path.isEmpty())
                continue;
            if (!path.startsWith(dir + QLatin1Char('/')) ||
                path.indexOf(QLatin1Char('/'), dir.size() + 1) >= 0)
                fuzzfolder::fail("a record's file lies outside the data directory");
        }
        checkNewProjectName(store, (*store.table.projects)[size_t(i)].nameString());
    }
}

QByteArray saveAgain(Store &store, const QString &table)
{
    store.table.projectsDirty = 1;
    saveProjectData(store);
    if (store.table.projectsDirty != 0)
        fuzzfolder::fail("the table was not saved");
    const QByteArray bytes = fuzzfolder::readFile(table);
    if (bytes.size() % ProjectRecordSize != 0)
        fuzzfolder::fail("a saved table is not whole records");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzfolder::FreshFolder folder;
    Store &store = folder.store;
    const QString table = folder.path(QStringLiteral("proj.dat"));
    fuzzfolder::writeFile(table, data, size);
    getProjectData(store, nullptr);
    checkFilesStayInside(store, folder.dir);
    const QByteArray once = saveAgain(store, table);
    getProjectData(store, nullptr);
    if (saveAgain(store, table) != once)
        fuzzfolder::fail("saving a saved table changed it");
    if (store.table.projectCount > 0)
        removeProject(store, nullptr, size > 0 ? data[0] % store.table.projectCount : 0);
    return 0;
}
