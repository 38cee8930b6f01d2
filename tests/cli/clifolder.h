#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "support/itemplace.h"

namespace clitest {

using testsupport::ItemAction;
using testsupport::placeOfItem;
using testsupport::utf16Lines;
using testsupport::WhereItWas;
using testsupport::WhereItWent;

struct ProjectFiles {
    QString name;
    QStringList lines;  // the list file's lines, the marker among them
    int completedTotal = 0;
    int completedToday = 0;
};

struct Counters {
    int open = 0;
    int total = 0;
    int today = 0;
    bool operator==(const Counters &) const = default;
};

// A data directory as the program leaves it: every project's three files
// (archive and history holding only the byte-order mark) and "proj.dat" with
// its records, openCount being the list's item count. Written byte by byte,
// so the folder is made without touching the program's state.
class CliFolder {
public:
    explicit CliFolder(const QList<ProjectFiles> &projects);

    QString dir() const { return folder_.path(); }
    QString path(const QString &fileName) const;

    // Every file of the folder with its bytes.
    QMap<QString, QByteArray> snapshot() const;

    // The counters of the named project as "proj.dat" holds them.
    Counters countersOnDisk(const QString &project) const;
    QStringList projectsOnDisk() const;

private:
    QTemporaryDir folder_;
};

// A CliFolder of these projects made the settings store's InstallDir, with
// currDay noted as given (today's day: no command runs the daily reset).
std::unique_ptr<CliFolder> folderInUse(const QList<ProjectFiles> &projects, int currDay);

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// zorvane-cli run in this process with these arguments, through the same
// entry as the program's main().
CliRun cli(const QStringList &arguments);

// A runtime folder of this test run (the lock, the socket and the listings
// go there), set as XDG_RUNTIME_DIR, so no test meets the user's own window.
QString useTestRuntimeFolder();

// Items a..: "item 1", "item 2"...
QStringList numberedLines(const QString &stem, int count);

}  // namespace clitest

namespace QTest {
template<> char *toString(const clitest::Counters &counters);
}
