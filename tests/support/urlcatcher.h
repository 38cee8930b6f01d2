#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testsupport {

// Takes the URLs that QDesktopServices would hand to the desktop for the given
// schemes, while it lives, so a test sees what would have been opened and
// nothing is opened. A refusing catcher plays a desktop without a program for
// them: openUrl returns false (Qt warns "No such method": it takes a handler
// it cannot call as a refusal) and nothing is recorded.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    enum Answer { Takes, Refuses };
    explicit UrlCatcher(const QStringList &schemes = {"file", "http", "https"},
                        Answer answer = Takes);
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url);

private:
    QStringList schemes_;
};

}  // namespace testsupport
