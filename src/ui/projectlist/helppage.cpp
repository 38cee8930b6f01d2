#include "ui/projectlist/helppage.h"

#include "core/fileio.h"
#include "core/shippeddata.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

QString helpPagePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/zorvane-help/zorvane.htm");
}

bool openHelpPage(const QString &section)
{
    const QString folder = shippedDataDir();
    QFile shipped(folder + QLatin1Char('/') + QLatin1String(HelpPageName));
    if (folder.isEmpty() || !shipped.open(QIODevice::ReadOnly))
        return false;
    const QString path = helpPagePath();
    if (!QDir().mkpath(QFileInfo(path).path()) || !saveFileAtomically(path, shipped.readAll()))
        return false;
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(section);
    return QDesktopServices::openUrl(url);
}
