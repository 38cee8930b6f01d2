#include "core/shippeddata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

bool holdsHelpPage(const QString &dir)
{
    return QFileInfo(dir + QLatin1Char('/') + QLatin1String(HelpPageName)).isFile();
}

}  // namespace

QString shippedDataDirBeside(const QString &executableDir)
{
    QString installed = QDir::cleanPath(executableDir + QStringLiteral("/../share/zorvane"));
    if (holdsHelpPage(installed))
        return installed;
    QString embedded = QStringLiteral(":/data");
    if (holdsHelpPage(embedded))
        return embedded;
    return {};
}

QString shippedDataDir()
{
    // applicationDirPath() is the folder of the resolved executable, so a
    // symbolic link in PATH to an installed program still finds its own share folder.
    return shippedDataDirBeside(QCoreApplication::applicationDirPath());
}
