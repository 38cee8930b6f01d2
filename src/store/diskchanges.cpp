#include "store/diskchanges.h"

TakenInChanges takeInChangesFromDisk(Store &store)
{
    Q_UNUSED(store);
    return {};
}

std::optional<QString> conflictCopyOriginal(const QString &fileName)
{
    Q_UNUSED(fileName);
    return std::nullopt;
}

bool mergeConflictCopy(Store &store, const QString &copyPath)
{
    Q_UNUSED(store);
    Q_UNUSED(copyPath);
    return false;
}
