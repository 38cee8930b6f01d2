#include "backup/restoresettle.h"

RestoreSettlement settleInterruptedRestore(const QString &dataDir)
{
    Q_UNUSED(dataDir);
    return {};
}
