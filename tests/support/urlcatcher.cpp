#include "urlcatcher.h"

#include <QDesktopServices>

namespace testsupport {

UrlCatcher::UrlCatcher(const QStringList &schemes, Answer answer) : schemes_(schemes)
{
    // QDesktopServices returns whether it could call the handler: a name that
    // no slot of the catcher has makes every openUrl fail.
    const char *slot = answer == Takes ? "open" : "refuse";
    for (const QString &scheme : schemes_)
        QDesktopServices::setUrlHandler(scheme, this, slot);
}

UrlCatcher::~UrlCatcher()
{
    for (const QString &scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::open(const QUrl &url)
{
    urls.append(url);
}

}  // namespace testsupport
