#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The directions includes may take in src/. A folder may include itself and what
// its row names: folders of src/, and Qt modules other than Qt Core (Qt Core is
// open to all). "ui/*" stands for every screen folder, that is every folder of
// ui/ but the kit and the page model. A folder without a row fails the check, so
// a new folder is given its place here.
struct Direction {
    QString folder;
    QStringList mayInclude;
};

const QStringList WidgetsModules = {"QtGui", "QtWidgets"};
// The row of ui/pagemodel is exactly this list, so adding a Qt module here would open it to the
// page model and to the rows of the other ui folders and app as well.
const QStringList LowerFolders = {"core", "store", "i18n", "backup"};

const QList<Direction> &directions()
{
    static const QList<Direction> table = {
        {"core", {}},
        {"store", {"core"}},
        {"i18n", {"core"}},
        {"backup", {"core", "store", "i18n"}},
        {"ui/pagemodel", LowerFolders},
        {"ui/kit", LowerFolders + QStringList {"ui/pagemodel"} + WidgetsModules},
        {"ui/*", LowerFolders + QStringList {"ui/pagemodel", "ui/kit", "ui/*"} + WidgetsModules},
        // Statistics: a screen over the store's counting, drawn with the kit; it opens no other.
        {"ui/stats", QStringList {"core", "store", "i18n", "ui/kit"} + WidgetsModules},
        // The recurring list: its rows on the kit, its texts through the entry dialog.
        {"ui/recurring",
         QStringList {"core", "store", "i18n", "ui/kit", "ui/entrydialog"} + WidgetsModules},
        // zorvane-cli: Qt Core only, so it speaks to the window's socket without Qt Network;
        // its backup and restore are the engine's.
        {"cli", {"core", "store", "i18n", "backup"}},
        {"app",
         LowerFolders + QStringList {"ui/pagemodel", "ui/kit", "ui/*", "cli", "QtNetwork"} +
             WidgetsModules},
    };
    return table;
}

// Null means the folder has no row. foldersWithoutARule() turns that into a finding, while
// wrongDirections() passes over it, so one missing row is not reported by both.
const Direction *directionOf(const QString &folder)
{
    for (const Direction &direction : directions())
        if (direction.folder == folder)
            return &direction;
    return nullptr;
}

// The row of the table a path of src/ falls under: its first folder, or for ui/
// its first two ("ui/kit"), every screen folder being "ui/*".
QString folderOf(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return {};
    if (parts[0] != QLatin1String("ui"))
        return parts[0];
    if (parts.size() < 3)
        return QStringLiteral("ui");
    // The kit, the page model and a screen folder with a row of its own have
    // theirs; every other screen folder is "ui/*".
    const QString own = QStringLiteral("ui/") + parts[1];
    for (const Direction &direction : directions()) {
        if (direction.folder == own)
            return own;
    }
    return QStringLiteral("ui/*");
}

// The screen folder ("ui/find") a path of src/ lies in; empty for any other.
QString screenFolderOf(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 3 || parts[0] != QLatin1String("ui") || parts[1] == QLatin1String("kit") ||
        parts[1] == QLatin1String("pagemodel"))
        return {};
    return QStringLiteral("ui/") + parts[1];
}

// A unit is a header and its source with the same path stem: "ui/kit/fonts".
QString unitOf(const QString &path)
{
    // Only the last dot counts, so "ui/kit/a.b.h" gives "ui/kit/a.b". Without a dot, lastIndexOf()
    // gives -1 and left(-1) returns the whole path.
    return path.left(path.lastIndexOf(QLatin1Char('.')));
}

// Which Qt module a header of an angle include belongs to, found in Qt's own
// include folders; empty for headers that are not Qt's (the C++ library, POSIX).
class QtHeaders {
public:
    explicit QtHeaders(const QString &includeRoot)
    {
        const QDir root(includeRoot);
        for (const QString &module : root.entryList({"Qt*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            modules_.insert(module);
            for (const QString &header : QDir(root.filePath(module)).entryList(QDir::Files))
                if (module == QLatin1String("QtCore") || !moduleOf_.contains(header))
                    moduleOf_.insert(header, module);
        }
    }

    // QString serves as a probe. With a wrong include root the table would be empty, each angle
    // include would count as not Qt's, and forbidden modules would pass unnoticed.
    bool found() const { return moduleOf_.contains(QStringLiteral("QString")); }

    // A header written with a folder is judged by that folder alone: "QtNetwork/QLocalSocket"
    // gives QtNetwork, "sys/socket.h" gives an empty string. A plain name is looked up, so
    // "QImage" gives QtGui and "vector" gives an empty string.
    QString moduleOf(const QString &header) const
    {
        const QString first = header.section(QLatin1Char('/'), 0, 0);
        if (header.contains(QLatin1Char('/')))
            return modules_.contains(first) ? first : QString();
        return moduleOf_.value(header);
    }

private:
    QSet<QString> modules_;
    QHash<QString, QString> moduleOf_;
};

struct Include {
    QString file;  // the including file, relative to src/
    int line = 0;
    QString target;  // a path relative to src/, or a Qt header
    bool angled = false;

    QString where() const { return QStringLiteral("src/%1:%2").arg(file).arg(line); }
};

// Paths are made relative to the root because folderOf() reads the folder from their first parts.
// QDirIterator promises no order, so sorting keeps the findings in the same order from run to run.
QStringList sourceFiles(const QString &srcRoot)
{
    QStringList files;
    QDirIterator it(srcRoot, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(srcRoot).relativeFilePath(it.next()));
    std::sort(files.begin(), files.end());
    return files;
}

// Every #include of the files, a quoted one resolved against the including
// file's folder when it names a file there, else read from the source root.
QList<Include> includesOf(const QString &srcRoot, const QStringList &files)
{
    // Group 1 holds the opening sign, which tells angle from quoted includes, and group 2 the
    // path. Spaces around the # are allowed. Lines are matched as plain text without
    // preprocessing, so an include in an inactive #if branch counts too.
    static const QRegularExpression directive(
        QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> includes;
    for (const QString &file : files) {
        QFile source(QDir(srcRoot).filePath(file));
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QString folder = QFileInfo(file).path();
        const QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = directive.match(lines[i]);
            if (!match.hasMatch())
                continue;
            Include include {file, i + 1, match.captured(2), match.captured(1) == "<"};
            // In i18n/a.h, "b.h" becomes "i18n/b.h" when that file exists. In core/log.cpp,
            // "core/log.h" is first tried as "core/core/log.h", is not found there and keeps its
            // path from the root. cleanPath() also resolves "../", so that folderOf() and unitOf()
            // see one spelling per file.
            const QString besides = QDir::cleanPath(folder + QLatin1Char('/') + include.target);
            if (!include.angled && QFileInfo::exists(QDir(srcRoot).filePath(besides)))
                include.target = besides;
            includes.append(include);
        }
    }
    return includes;
}

// Works by file, not by folder: two files in an unknown folder give two findings.
QStringList foldersWithoutARule(const QStringList &files)
{
    QStringList found;
    for (const QString &file : files) {
        const QString folder = folderOf(file);
        if (!directionOf(folder))
            found.append(QStringLiteral("src/%1: no rule for the folder \"%2\"").arg(file, folder));
    }
    return found;
}

QStringList wrongDirections(const QList<Include> &includes, const QtHeaders &qt)
{
    QStringList found;
    for (const Include &include : includes) {
        const QString from = folderOf(include.file);
        const Direction *direction = directionOf(from);
        const QString to = include.angled ? qt.moduleOf(include.target) : folderOf(include.target);
        // Qt Core, the C++ library and generated files (a .moc) are open to all.
        if (!direction || to.isEmpty() || to == QLatin1String("QtCore") ||
            (!include.angled && !directionOf(to)))
            continue;
        // A screen folder is named by a row as itself or as one of "ui/*",
        // whether or not it has a row of its own.
        const QString screen = include.angled ? QString() : screenFolderOf(include.target);
        if (to == from || direction->mayInclude.contains(to) ||
            (!screen.isEmpty() &&
             (direction->mayInclude.contains(screen) ||
              direction->mayInclude.contains(QStringLiteral("ui/*")))))
            continue;
        found.append(
            QStringLiteral("%1: %2 may not include %3 (%4)")
                .arg(include.where(), from, to,
                     include.angled ? "<" + include.target + ">" : "\"" + include.target + "\""));
    }
    return found;
}

// Units that include each other, directly or over others, as strongly connected
// groups of the unit graph (Tarjan's algorithm); each is reported with the
// include lines that join its units.
class UnitGraph {
public:
    // An edge is kept only between two different units of the tree. A source including its own
    // header would otherwise be an edge from a unit to itself. Include lines are stored instead of
    // bare names, so that report() can show where each edge comes from.
    UnitGraph(const QStringList &files, const QList<Include> &includes)
    {
        QSet<QString> units;
        for (const QString &file : files)
            units.insert(unitOf(file));
        for (const Include &include : includes) {
            const QString from = unitOf(include.file);
            const QString to = unitOf(include.target);
            if (!include.angled && from != to && units.contains(to))
                edges_[from].append(include);
        }
        units_ = QStringList(units.begin(), units.end());
        // QSet has no fixed order; sorting makes the walk, and so the order of the circles found,
        // repeatable.
        std::sort(units_.begin(), units_.end());
    }

    // Starts a walk from each unit not reached yet, as the graph may fall into separate parts. A
    // second call finds all units indexed and returns the same list.
    QStringList circles()
    {
        for (const QString &unit : units_)
            if (!index_.contains(unit))
                visit(unit);
        return found_;
    }

private:
    // Numbers the unit in order of discovery, then lowers its lowest_ value to the earliest unit
    // on the stack that it is found to lead back to. Take a -> b -> c -> a: they get 0, 1 and 2; c
    // sees a on the stack and drops to 0, and b and a take over that 0. Only a still equals its
    // own number, so a closes the group and removes c, b and a from the stack.
    void visit(const QString &unit)
    {
        // Read before the insert, so the size is the next free number, starting at 0.
        const int own = index_.size();
        index_.insert(unit, own);
        lowest_.insert(unit, own);
        stack_.append(unit);
        for (const Include &include : edges_.value(unit)) {
            const QString next = unitOf(include.target);
            if (!index_.contains(next)) {
                visit(next);
                lowest_[unit] = std::min(lowest_[unit], lowest_[next]);
            } else if (stack_.contains(next)) {
                // Only units still on the stack count. One that is numbered but no longer there
                // belongs to a finished group, which cannot lead back here; counting it would join
                // units that form no circle.
                lowest_[unit] = std::min(lowest_[unit], index_[next]);
            }
        }
        // A lower value means an earlier unit heads this group. The unit stays on the stack, and
        // that earlier call collects it.
        if (lowest_[unit] != own)
            return;
        QStringList group;
        QString member;
        do {
            member = stack_.takeLast();
            group.prepend(member);
        } while (member != unit);
        // A group of one is a unit in no circle, as edges to itself were never stored.
        if (group.size() > 1)
            report(group);
    }

    // Builds one string of several lines, so a circle counts as one finding however many includes
    // it has. Edges leaving the group are left out because they are not part of the circle.
    void report(QStringList group)
    {
        std::sort(group.begin(), group.end());
        QStringList lines {QStringLiteral("include circle: ") + group.join(QStringLiteral(", "))};
        for (const QString &unit : group)
            for (const Include &include : edges_.value(unit))
                if (group.contains(unitOf(include.target)))
                    lines.append(QStringLiteral("    %1: %2 -> %3")
                                     .arg(include.where(), unit, unitOf(include.target)));
        found_.append(lines.join(QLatin1Char('\n')));
    }

    QStringList units_;
    QHash<QString, QList<Include>> edges_;
    // Also serves as the record of visited units: a unit without an entry has not been reached.
    QHash<QString, int> index_;
    QHash<QString, int> lowest_;
    // Units visited but not yet given to a finished group, in order of discovery.
    QStringList stack_;
    QStringList found_;
};

// Everything the check finds in the tree at srcRoot.
QStringList findings(const QString &srcRoot, const QtHeaders &qt)
{
    const QStringList files = sourceFiles(srcRoot);
    const QList<Include> includes = includesOf(srcRoot, files);
    return foldersWithoutARule(files) + wrongDirections(includes, qt) +
        UnitGraph(files, includes).circles();
}

// Fails with what the check found, one warning each, as a failure message
// would be cut short.
void failOnFindings(const QStringList &found)
{
    if (found.isEmpty())
        return;
    for (const QString &finding : found)
        qWarning().noquote() << finding;
    // QFAIL leaves only this function, not the test that called it. The callers therefore make
    // this their last statement.
    QFAIL(qPrintable(QStringLiteral("%1 found, listed above").arg(found.size())));
}

// A small tree of sources: each path of src/ with its text.
using SourceTree = QMap<QString, QString>;

// The macro must expand to a string literal, since it is joined with "/src" by the compiler.
const QString SourceRoot = QStringLiteral(ZORVANE_SOURCE_DIR "/src");

}  // namespace

class IncludeRulesTest : public QObject {
    Q_OBJECT

private:
    // Qt's folders are listed once, when the test object is made, and the table is shared by the
    // tests.
    QtHeaders qt {QStringLiteral(ZORVANE_QT_HEADERS)};

private slots:
    void initTestCase()
    {
        QVERIFY2(qt.found(), ZORVANE_QT_HEADERS);
        // With a wrong path the list would be empty, and the tests on the real tree would pass
        // without having checked anything. A failure here stops the tests that follow.
        QVERIFY(sourceFiles(SourceRoot).size() > 20);
    }

    void everySourceFolderHasARule()
    {
        const QStringList found = foldersWithoutARule(sourceFiles(SourceRoot));
        failOnFindings(found);
    }

    void includesGoOnlyTheAllowedDirections()
    {
        const QStringList files = sourceFiles(SourceRoot);
        const QStringList found = wrongDirections(includesOf(SourceRoot, files), qt);
        failOnFindings(found);
    }

    void unitsIncludeEachOtherInNoCircle()
    {
        const QStringList files = sourceFiles(SourceRoot);
        const QStringList found = UnitGraph(files, includesOf(SourceRoot, files)).circles();
        failOnFindings(found);
    }

    // The check itself, on small trees: each breaks one rule, or none.
    void checkFindsWhatBreaksTheRules_data()
    {
        QTest::addColumn<SourceTree>("files");
        QTest::addColumn<QString>("finding");
        const QString fine = QStringLiteral("#include <QString>\n#include <vector>\n");
        QTest::newRow("a tree that keeps every rule")
            << SourceTree {{"core/log.h", fine},
                           {"core/log.cpp",
                            "#include \"core/log.h\"\n#include \"core/version.h\"\n"},
                           {"store/list.cpp", "#include \"core/log.h\"\n"},
                           {"backup/engine.cpp",
                            "#include \"store/list.h\"\n#include \"i18n/texts.h\"\n"},
                           {"ui/kit/frame.cpp",
                            "#include <QWidget>\n#include \"ui/pagemodel/page.h\"\n"},
                           {"ui/about/about.cpp",
                            "#include \"ui/kit/frame.h\"\n#include <QPainter>\n"},
                           {"ui/viewers/viewer.cpp",
                            "#include \"ui/about/about.h\"\n#include \"x.moc\"\n"},
                           {"ui/stats/stats.cpp",
                            "#include \"ui/kit/chart.h\"\n#include \"store/list.h\"\n"},
                           {"ui/about/menu.cpp", "#include \"ui/stats/stats.h\"\n"},
                           {"cli/commands.cpp",
                            "#include \"store/list.h\"\n#include \"i18n/texts.h\"\n"},
                           {"app/main.cpp",
                            "#include \"ui/about/about.h\"\n#include <QLocalServer>\n"
                            "#include \"cli/commands.h\"\n"}}
            << QString();
        QTest::newRow("core includes a Qt Gui header")
            << SourceTree {{"core/log.cpp", fine + "  #  include <QImage>\n"}}
            << "src/core/log.cpp:3: core may not include QtGui (<QImage>)";
        QTest::newRow("core includes a Qt Network header by its module")
            << SourceTree {{"core/net.cpp", "#include <QtNetwork/QLocalSocket>\n"}}
            << "src/core/net.cpp:1: core may not include QtNetwork";
        QTest::newRow("store includes the interface texts")
            << SourceTree {{"store/list.cpp", "#include \"i18n/strings.h\"\n"}}
            << "src/store/list.cpp:1: store may not include i18n";
        QTest::newRow("backup includes a Widgets header")
            << SourceTree {{"backup/engine.h", "#include <QWidget>\n"}}
            << "src/backup/engine.h:1: backup may not include QtWidgets";
        QTest::newRow("the page model includes the kit")
            << SourceTree {{"ui/pagemodel/page.cpp", "#include \"ui/kit/fonts.h\"\n"}}
            << "src/ui/pagemodel/page.cpp:1: ui/pagemodel may not include ui/kit";
        QTest::newRow("the page model paints")
            << SourceTree {{"ui/pagemodel/page.cpp", "#include <QPainter>\n"}}
            << "src/ui/pagemodel/page.cpp:1: ui/pagemodel may not include QtGui";
        QTest::newRow("the kit includes a screen")
            << SourceTree {{"ui/kit/frame.cpp", "#include \"ui/itemlist/rows.h\"\n"}}
            << "src/ui/kit/frame.cpp:1: ui/kit may not include ui/*";
        QTest::newRow("the statistics screen opens another screen")
            << SourceTree {{"ui/stats/stats.cpp", "#include \"ui/about/about.h\"\n"}}
            << "src/ui/stats/stats.cpp:1: ui/stats may not include ui/*";
        QTest::newRow("a screen includes the start-up code")
            << SourceTree {{"ui/about/about.cpp", "#include \"app/application.h\"\n"}}
            << "src/ui/about/about.cpp:1: ui/* may not include app";
        QTest::newRow("the command line includes a screen")
            << SourceTree {{"cli/commands.cpp", "#include \"ui/kit/frame.h\"\n"}}
            << "src/cli/commands.cpp:1: cli may not include ui/kit";
        QTest::newRow("the command line includes Qt Network")
            << SourceTree {{"cli/client.cpp", "#include <QLocalSocket>\n"}}
            << "src/cli/client.cpp:1: cli may not include QtNetwork";
        QTest::newRow("the store includes the command line")
            << SourceTree {{"store/list.cpp", "#include \"cli/request.h\"\n"}}
            << "src/store/list.cpp:1: store may not include cli";
        QTest::newRow("a file outside every folder of the table")
            << SourceTree {{"widgets/button.h", fine}}
            << "src/widgets/button.h: no rule for the folder \"widgets\"";
        QTest::newRow("two units include each other")
            << SourceTree {{"ui/kit/a.h", fine},
                           {"ui/kit/a.cpp", "#include \"ui/kit/b.h\"\n"},
                           {"ui/kit/b.h", fine},
                           {"ui/kit/b.cpp", "\n#include \"ui/kit/a.h\"\n"}}
            << "include circle: ui/kit/a, ui/kit/b\n"
               "    src/ui/kit/a.cpp:1: ui/kit/a -> ui/kit/b\n"
               "    src/ui/kit/b.cpp:2: ui/kit/b -> ui/kit/a";
        QTest::newRow("three units in a circle, one include written beside the file")
            << SourceTree {{"i18n/a.h", "#include \"b.h\"\n"},
                           {"i18n/b.h", fine},
                           {"i18n/b.cpp", "#include \"i18n/c.h\"\n"},
                           {"i18n/c.h", "#include \"i18n/a.h\"\n"}}
            << "include circle: i18n/a, i18n/b, i18n/c";
    }

    void checkFindsWhatBreaksTheRules()
    {
        QFETCH(SourceTree, files);
        QFETCH(QString, finding);
        QTemporaryDir tree;
        // The temporary folder takes the place of src/, so the keys are used as relative paths and
        // findings still print "src/" before them. Each QFile closes at the end of its pass, so
        // the text is on disk before findings() reads it.
        for (auto it = files.begin(); it != files.end(); ++it) {
            QVERIFY(QDir(tree.path()).mkpath(QFileInfo(it.key()).path()));
            QFile file(tree.filePath(it.key()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value().toUtf8());
        }
        const QStringList found = findings(tree.path(), qt);
        const QString shown = found.join(QLatin1Char('\n'));
        if (finding.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(shown));
        else
            QVERIFY2(found.size() == 1 && found.first().startsWith(finding), qPrintable(shown));
    }
};

ZORVANE_TEST_MAIN_GUILESS(IncludeRulesTest)
#include "tst_includerules.moc"
