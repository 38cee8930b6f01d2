#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testsupport {

// Takes the URLs that QDesktopServices would hand to the desktop for the given
// schemes, while it lives, so a test sees what would have been opened and
// nothing is opened.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QStringList &schemes = {"file", "http", "https"});
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url);

private:
    QStringList schemes_;
};

}  // namespace testsupport
