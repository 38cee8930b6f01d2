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
    // Both are the folder of the resolved executable, so a symbolic link in
    // PATH to an installed program still finds its own share folder. A program
    // without an application object (zorvane-cli) asks the kernel.
    if (QCoreApplication::instance())
        return shippedDataDirBeside(QCoreApplication::applicationDirPath());
    return shippedDataDirBeside(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}
