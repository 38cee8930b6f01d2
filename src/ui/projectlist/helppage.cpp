/*
 * Brings the shipped help page to the user by one of two routes. openHelpPage() reads it and
 * passes the bytes to openInBrowser(), which writes a copy to helpPagePath() and asks the desktop
 * to open that. If any of this fails, a HelpScreen shows the shipped page itself.
 */
#include "ui/projectlist/helppage.h"

#include "core/fileio.h"
#include "core/runtimefolder.h"
#include "core/shippeddata.h"
#include "ui/kit/modal.h"
#include "ui/projectlist/helpscreen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

bool openInBrowser(const QByteArray &page, const QString &section)
{
    const QString path = helpPagePath();
    // The folder has to exist before the file can be saved; a failure of either makes the caller
    // fall back to the help screen.
    if (!QDir().mkpath(QFileInfo(path).path()) || !saveFileAtomically(path, page))
        return false;
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(section);
    return QDesktopServices::openUrl(url);
}

// The shipped page itself, for the help screen: a file on disk, or the
// embedded copy, which QTextBrowser reads through the qrc scheme.
QUrl shippedPageUrl(const QString &path, const QString &section)
{
    // An embedded path such as ":/a/b.htm" becomes "qrc:/a/b.htm".
    QUrl url = path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path)
                                                 : QUrl::fromLocalFile(path);
    url.setFragment(section);
    return url;
}

}  // namespace

QString helpPagePath()
{
    return runtimeFolder() + QStringLiteral("/zorvane-help/zorvane.htm");
}

bool openHelpPage(const QString &section)
{
    const QString folder = shippedDataDir();
    const QString path = folder + QLatin1Char('/') + QLatin1String(HelpPageName);
    QFile shipped(path);
    // With an empty folder the path would point at the root of the file system, so it is refused
    // before opening.
    if (folder.isEmpty() || !shipped.open(QIODevice::ReadOnly))
        return false;
    if (!openInBrowser(shipped.readAll(), section))
        openScreen<HelpScreen>(shippedPageUrl(path, section));
    return true;
}
