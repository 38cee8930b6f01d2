// A child for the backup crash test (tst_backupcrash): it backs up a data
// folder or restores it from a backup folder as the window does, and is
// killed at a chosen file operation by the fault shim it carries.
//
//   backupcrashdriver backup|restore DATA_DIR BACKUP_FOLDER KILL_AT_STEP
//
// KILL_AT_STEP counts the file operations (opens for writing, writes,
// truncations, syncs, renames, links) from 0; the driver ends by SIGKILL just
// before the one numbered KILL_AT_STEP. With -1 it is killed nowhere and
// prints "steps N complete|incomplete": how many it counted, and whether the
// run put its whole set in place.

#include "backup/backupengine.h"
#include "store/projecttable.h"
#include "support/faultshim.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 5)
        return 2;
    const bool backup = std::strcmp(argv[1], "backup") == 0;
    const QString dataDir = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const int killAt = std::atoi(argv[4]);
    Store store(dataDir);
    getProjectData(store, nullptr);
    faultshim::arm(killAt, 0, killAt < 0 ? faultshim::Fault::Error : faultshim::Fault::Kill);
    const BackupResult result =
        backup ? backupToFolder(store, folder) : restoreFromFolder(store, folder);
    const qsizetype steps = faultshim::disarm().size();
    std::printf("steps %lld %s\n", static_cast<long long>(steps),
                result.complete() ? "complete" : "incomplete");
    return 0;
}
