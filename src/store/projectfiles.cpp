#include "store/projectfiles.h"

#include "core/appcontext.h"

namespace {

bool staysInDataDir(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/')) &&
        !name.contains(QChar(0));
}

}  // namespace

QString projectFilePath(const QString &projectName, QStringView suffix)
{
    if (!app().hasDataDir() || !staysInDataDir(projectName))
        return {};
    return app().dataDir + QLatin1Char('/') + projectName + suffix.toString() +
        QStringLiteral(".txt");
}

QString projectFilePath(int project, QStringView suffix)
{
    const ProjectRecord *record = projectRecord(project);
    return record ? projectFilePath(record->nameString(), suffix) : QString();
}
