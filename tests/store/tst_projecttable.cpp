/*
 * Qt Test cases that drive the project table of the store through real files in a temporary data
 * folder. A typical case writes "proj.dat" and list files byte by byte, calls the store's load,
 * save, create or remove functions, and then compares the held table, the recorded rows and the
 * bytes on disk. The helpers build records on their own, so a mistake in the store's encoding
 * cannot hide behind the same mistake here. Failures are provoked with file size limits,
 * permissions, missing folders and objects that are not regular files. The remaining cases pin the
 * daily reset of the "Today" counters and the lines written to the log.
 */
#include "core/clock.h"
#include "core/log.h"
#include "core/settings.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"

#include "support/filesizelimit.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

using namespace testsupport;

// Lets the two types serve as columns of data-driven tests, where QFETCH takes values out by type.
// The macro belongs at global scope, so it stands before the unnamed namespace.
Q_DECLARE_METATYPE(NotAFile)
Q_DECLARE_METATYPE(FileProblem)

namespace {

// The project list screen as the store sees it: rows by position, with their item data.
class RecordingRows : public ProjectRows {
public:
    // The item data in row order. For a table with records it is expected to be 0, 1, 2 and so on;
    // for an empty table it is the single value NoProject.
    QList<int> itemData;
    // The -1 stands for a width that was not set yet; a real result is 0 or more.
    int columnWidth = -1;
    int refreshes = 0;
    // With these defaults five projects fit and a sixth makes the list scroll, as the rows of
    // scrollEstimateAndColumnWidth show.
    int height = 320;
    int width = 240;
    int dpi = 96;
    // The default -1 matches no valid position, so rows are inserted normally unless a test sets
    // this.
    int failAtRow = -1;  // insertRow of this position runs out of memory

    void deleteAllRows() override { itemData.clear(); }
    void insertRow(int position, int data) override
    {
        // The throw comes before the insert, so the list keeps exactly the rows added earlier.
        // With failAtRow 1, row 0 is there and row 1 is not.
        if (position == failAtRow)
            throw std::bad_alloc();
        // QList::insert needs a position between 0 and the current size, so the store has to add
        // its rows from the top without gaps.
        itemData.insert(position, data);
    }
    void setColumnWidth(int w) override { columnWidth = w; }
    void refresh() override { ++refreshes; }
    int screenHeight() const override { return height; }
    int clientWidth() const override { return width; }
    int dpiX() const override { return dpi; }
    int dpiY() const override { return dpi; }
};

// The five numbers of a record, in the order in which the file holds them. Tests fill them by
// position, so {4, 1, 0, 0, 0} means open 4 and total 1; a changed member order would silently
// change those tests.
struct Counters {
    int32_t open = 0, total = 0, today = 0, line = 0, passes = 0;
};

// Appends the lowest byte first. The shift works on the unsigned value, so negative numbers come
// out in two's complement: -2 gives FE FF FF FF.
void appendLe32(QByteArray &out, int32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char(uint32_t(v) >> shift & 0xFF));
}

// A record as the file holds it, built here independently of the store's code.
QByteArray recordBytes(const QString &name, Counters c = {})
{
    // The name field is 80 bytes, which is 40 UTF-16 units, padded with zeros. "Home" takes 8
    // bytes and gets 72 zeros. A name passed here must not be longer than 40 units, or the numbers
    // after it would move from their places.
    QByteArray bytes = utf16(name);
    bytes.append(80 - bytes.size(), '\0');
    // Five numbers of 4 bytes follow the name and make the record 100 bytes long. Their offsets
    // are 80 open, 84 total, 88 today, 92 line and 96 passes; tests that look at single bytes of
    // "proj.dat" use these offsets.
    for (const int32_t v : {c.open, c.total, c.today, c.line, c.passes})
        appendLe32(bytes, v);
    return bytes;
}

// Reads a reference file from the test data folder. The folder macro must expand to a string
// literal, because it is joined with the next literal at compile time.
QByteArray golden(const char *name)
{
    return readBytes(QStringLiteral(ZORVANE_TEST_DATA "/projecttable/") + QLatin1String(name));
}

QStringList entriesOf(const QString &dir)
{
    // Hidden entries are listed too, so a temporary file left behind by a save would show up in
    // the comparisons. The sort is by character code: "Home.txt" comes before "Home_Archive.txt",
    // and names with a capital first letter come before "proj.dat". Expected lists have to be
    // written in that order.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Takes the names from the table in memory, not from the file. The table must be held, since the
// pointer is followed without a check.
QStringList heldNames(const Store &store)
{
    QStringList names;
    for (const ProjectRecord &r : *store.table.projects)
        names.append(r.nameString());
    return names;
}

// The item data expected for a table of this many records: 3 gives 0, 1, 2.
QList<int> rowsOf(int count)
{
    QList<int> rows;
    for (int i = 0; i < count; ++i)
        rows.append(i);
    return rows;
}

// The count is kept beside the table, so the two could drift apart; tests call this after steps
// that change or reload the table. A failing QVERIFY leaves this helper, not the calling test, but
// it does keep the next line from following a null pointer.
void verifyCountMatchesTable(const Store &store)
{
    const ProjectTable &table = store.table;
    QVERIFY(table.projects);
    QCOMPARE(size_t(table.projectCount), table.projects->size());
}

// Gives the text of the log lines without their time, so tests need not know the clock.
QStringList logLines(const DataDirFixture &data)
{
    QStringList lines;
    const QByteArray bytes = readBytes(data.path(QStringLiteral("Zorvane.log")));
    for (const QByteArray &line : bytes.split('\n')) {
        // The prefix "07.11,09:04:07 - " is 17 characters long, and the last character is the
        // carriage return left over from splitting at the line feed. The empty piece after the
        // final line feed is skipped.
        if (!line.isEmpty())
            lines.append(QString::fromLatin1(line.mid(17).chopped(1)));
    }
    return lines;
}

// Sets up projects as if they had been used before: one record each with the counters 1, 2, 3, 0,
// 0, and three text files that hold the project's name. The content tells later whose file was
// kept or deleted.
void writeProjects(const DataDirFixture &data, const QStringList &names)
{
    QByteArray bytes;
    for (const QString &name : names) {
        bytes += recordBytes(name, {1, 2, 3, 0, 0});
        for (const char *suffix : {"", "_Archive", "_History"})
            writeBytes(data.path(name + QLatin1String(suffix) + QStringLiteral(".txt")),
                       name.toUtf8());
    }
    writeBytes(data.path(QStringLiteral("proj.dat")), bytes);
}

}  // namespace

// Each private slot is a test, and a slot with the suffix _data supplies the rows for the slot of
// the same name. Tests build their own DataDirFixture, so no table or folder is carried from one
// to the next.
class TestProjectTable : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test and each data row, so settings written by one row cannot
    // decide the outcome of the next.
    void init() { removeSettingsStore(); }
    // Runs after a failed test too, so a pinned clock does not leak into later tests that use the
    // real time.
    void cleanup() { unpinClock(); }

    // A missing file is different from an empty one: it gives the two default projects, marked as
    // changed. Loading alone writes nothing, and the table reaches the disk with the next save.
    void withoutProjectFileTheDefaultTableIsShownAndSaved()
    {
        DataDirFixture data;
        Store &store = data.store;
        RecordingRows rows;
        QCOMPARE(getProjectData(store, &rows), 2);
        QCOMPARE(heldNames(store), (QStringList {QStringLiteral("Home"), QStringLiteral("Work")}));
        QCOMPARE((*store.table.projects)[0].openCount, 4);
        QCOMPARE((*store.table.projects)[1].openCount, 5);
        QCOMPARE(store.table.projectsDirty, 1);
        QCOMPARE(rows.itemData, (QList<int> {0, 1}));
        QCOMPARE(rows.refreshes, 1);
        QVERIFY(!QFileInfo::exists(data.path(QStringLiteral("proj.dat"))));
        QCOMPARE(entriesOf(data.dir()), QStringList());

        saveProjectData(store);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))), golden("default-table.dat"));
        QCOMPARE(store.table.projectsDirty, 0);
    }

    // The number of records is the size divided by 100, rounded down: 99 bytes give 0 and 250 give
    // 2. An existing file of 0 bytes means no projects and does not bring back the default table.
    void projectFileOfAnySizeGivesItsWholeRecords_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("records");
        QTest::newRow("0 bytes: No Projects") << 0 << 0;
        QTest::newRow("99 bytes: No Projects") << 99 << 0;
        QTest::newRow("100 bytes") << 100 << 1;
        QTest::newRow("250 bytes: two records, the rest dropped at the save") << 250 << 2;
        QTest::newRow("300 bytes") << 300 << 3;
    }

    void projectFileOfAnySizeGivesItsWholeRecords()
    {
        QFETCH(int, size);
        QFETCH(int, records);
        DataDirFixture data;
        Store &store = data.store;
        const QByteArray file = (recordBytes(QStringLiteral("Home"), {4, 1, 0, 0, 0}) +
                                 recordBytes(QStringLiteral("Work"), {-5, 7, 1, 3, 2}) +
                                 recordBytes(QStringLiteral("Car")))
                                    .left(size);
        writeBytes(data.path(QStringLiteral("proj.dat")), file);
        RecordingRows rows;
        QCOMPARE(getProjectData(store, &rows), records);
        verifyCountMatchesTable(store);
        QCOMPARE(store.table.projectsDirty, 0);
        // An empty table still shows one row, whose item data is NoProject instead of a record
        // index.
        QCOMPARE(rows.itemData, records ? rowsOf(records) : QList<int> {NoProject});

        // The load left the table unchanged, and an unchanged table is not written. Setting the
        // mark by hand forces the write, which then shows that the partial record at the end is
        // gone: 250 bytes become 200.
        store.table.projectsDirty = 1;
        saveProjectData(store);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))), file.left(records * 100));
    }

    void recordFieldsAreLittleEndian()
    {
        DataDirFixture data;
        Store &store = data.store;
        // The value 0x01020304 has four different bytes, so a wrong byte order cannot go
        // unnoticed, and -2 and 2147483647 cover the sign and the upper limit. The name holds
        // characters inside and outside Latin-1.
        writeBytes(data.path(QStringLiteral("proj.dat")),
                   recordBytes(QStringLiteral("Gr\u00F6\u00DFe \u20AC"),
                               {1, -2, 0x01020304, 7, 2147483647}));
        getProjectData(store, nullptr);
        const ProjectRecord &r = (*store.table.projects)[0];
        QCOMPARE(r.nameString(), QStringLiteral("Gr\u00F6\u00DFe \u20AC"));
        QCOMPARE(r.openCount, 1);
        QCOMPARE(r.completedTotal, -2);
        QCOMPARE(r.completedToday, 0x01020304);
        QCOMPARE(r.currentLine, 7);
        QCOMPARE(r.backlogPasses, 2147483647);
    }

    // The name field must be kept as raw bytes. Rebuilding it from the shown name would lose the
    // units after a terminator.
    void nameFieldBytesSurviveASaveUnchanged_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("shown");
        // The 40 letters fill all 80 bytes of the field, so there is no terminator and the reader
        // must stop at the field's end. The open count of 1 and 16 zero bytes complete the 100
        // bytes.
        QByteArray unterminated = utf16(QString(40, QLatin1Char('A')));
        appendLe32(unterminated, 1);
        unterminated.append(16, '\0');
        QTest::newRow("no terminator: all 40 units")
            << unterminated << QString(40, QLatin1Char('A'));
        QByteArray afterTerminator = recordBytes(QStringLiteral("Ab"));
        // "Ab" takes bytes 0 to 3 and its terminator bytes 4 and 5, so the five units of "junk!"
        // start at byte 6. They must not be shown, yet must come through a save.
        afterTerminator.replace(6, 10, utf16(QStringLiteral("junk!")));
        QTest::newRow("units after the terminator") << afterTerminator << QStringLiteral("Ab");
    }

    void nameFieldBytesSurviveASaveUnchanged()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, shown);
        DataDirFixture data;
        Store &store = data.store;
        writeBytes(data.path(QStringLiteral("proj.dat")),
                   record + recordBytes(QStringLiteral("B")));
        // The second record proves that a name without a terminator does not run on into the bytes
        // behind it.
        getProjectData(store, nullptr);
        QCOMPARE(heldNames(store).first(), shown);
        store.table.projectsDirty = 1;
        saveProjectData(store);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))),
                 record + recordBytes(QStringLiteral("B")));
    }

    // The open count alone, written where the file holds it; only into a
    // file whose record is the held one as it was before the change.
    void openCountIsWrittenInPlaceOnlyOverTheRecordItWasLoadedFrom_data()
    {
        QTest::addColumn<bool>("changedBehind");
        QTest::newRow("file as loaded") << false;
        QTest::newRow("file changed behind the table") << true;
    }

    // The in-place write may replace four bytes only if the file still holds the record the table
    // came from. Otherwise it returns false, writes nothing and leaves the table marked as
    // changed, so that a full save can follow.
    void openCountIsWrittenInPlaceOnlyOverTheRecordItWasLoadedFrom()
    {
        QFETCH(bool, changedBehind);
        DataDirFixture data;
        Store &store = data.store;
        const QString path = data.path(QStringLiteral("proj.dat"));
        const QByteArray home = recordBytes(QStringLiteral("Home"), {4, 1, 0, 0, 0});
        writeBytes(path, home + recordBytes(QStringLiteral("Work"), {5, 7, 1, 3, 2}));
        getProjectData(store, nullptr);
        QByteArray onDisk = home + recordBytes(QStringLiteral("Work"), {5, 7, 1, 3, 2});
        if (changedBehind) {
            // The total is 8 here while the table holds 7. The open count is still the expected 5,
            // so comparing that number alone would miss the change.
            onDisk = home + recordBytes(QStringLiteral("Work"), {5, 8, 1, 3, 2});
            writeBytes(path, onDisk);
        }
        (*store.table.projects)[1].openCount = 6;
        store.table.projectsDirty = 1;

        // The last argument is the open count before the change. With it the store can tell what
        // the record on disk should look like, although the table already holds 6.
        QCOMPARE(saveOpenCountInPlace(store, 1, 5), !changedBehind);
        QCOMPARE(store.table.projectsDirty, changedBehind ? 1 : 0);
        QCOMPARE(readBytes(path),
                 changedBehind ? onDisk
                               : home + recordBytes(QStringLiteral("Work"), {6, 7, 1, 3, 2}));
    }

    // Arbitrary content must neither stop the load nor be altered by the save. The one change
    // allowed is that records with an empty name are left out.
    void randomBytesLoadAndSaveWithoutTheirDeletedRecords()
    {
        DataDirFixture data;
        Store &store = data.store;
        QByteArray file(1024 * 1024, '\0');
        // The fixed seed gives the same bytes on each run, so the counts expected below stay
        // valid.
        QRandomGenerator random(20261107);
        for (char &byte : file)
            byte = char(random.bounded(256));
        // Some records with a deleted name, which the save leaves out.
        for (int i = 0; i < 10; ++i)
            file[i * 1000] = file[i * 1000 + 1] = '\0';
        writeBytes(data.path(QStringLiteral("proj.dat")), file);
        RecordingRows rows;
        // The 1048576 bytes hold 10485 whole records; the 76 bytes left over are dropped.
        QCOMPARE(getProjectData(store, &rows), 1024 * 1024 / 100);
        verifyCountMatchesTable(store);
        QCOMPARE(rows.itemData.size(), 10485);
        // So many rows scroll, which gives the narrower column: 240 - 18 = 222.
        QCOMPARE(rows.columnWidth, 222);

        QByteArray expected;
        for (qsizetype i = 0; i < 10485; ++i) {
            // A record counts as deleted when the first unit of its name is zero, that is, when
            // both of its first bytes are. One zero byte alone may belong to a valid character.
            if (file[i * 100] != '\0' || file[i * 100 + 1] != '\0')
                expected += file.mid(i * 100, 100);
        }
        // The zeros were put at multiples of 1000, the starts of records 0, 10 and so on up to 90,
        // so 10485 - 10 = 10475 remain. The check also shows that the random bytes made no further
        // record with an empty name.
        QCOMPARE(expected.size(), 10475 * 100);
        store.table.projectsDirty = 1;
        saveProjectData(store);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))), expected);
        // No temporary file of the save may remain beside the table.
        QCOMPARE(entriesOf(data.dir()), QStringList {QStringLiteral("proj.dat")});
    }

    void scrollEstimateAndColumnWidth_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("projects");
        QTest::addColumn<int>("scrolls");
        QTest::addColumn<int>("column");
        // Without scrolling the column is the window width less 2 pixels at 96 dpi: 240 - 2 = 238.
        // With scrolling 18 are taken off, which gives 222. At 192 dpi these margins double: 480 -
        // 4 = 476 and 480 - 36 = 444.
        QTest::newRow("96 dpi, 5 rows fit 320 pixels") << 96 << 320 << 240 << 5 << 0 << 238;
        QTest::newRow("96 dpi, 6 rows scroll") << 96 << 320 << 240 << 6 << 1 << 222;
        QTest::newRow("192 dpi, 5 rows fit 640 pixels") << 192 << 640 << 480 << 5 << 0 << 476;
        QTest::newRow("192 dpi, 6 rows scroll") << 192 << 640 << 480 << 6 << 1 << 444;
        QTest::newRow("no projects") << 96 << 320 << 240 << 0 << 0 << 238;
        // Here 10 - 18 would be negative, so the width is held at 0.
        QTest::newRow("a window narrower than its margin") << 96 << 320 << 10 << 6 << 1 << 0;
    }

    void scrollEstimateAndColumnWidth()
    {
        QFETCH(int, dpi);
        QFETCH(int, height);
        QFETCH(int, width);
        QFETCH(int, projects);
        QFETCH(int, scrolls);
        QFETCH(int, column);
        DataDirFixture data;
        Store &store = data.store;
        QByteArray file;
        for (int i = 0; i < projects; ++i)
            file += recordBytes(QStringLiteral("P%1").arg(i));
        writeBytes(data.path(QStringLiteral("proj.dat")), file);
        RecordingRows rows;
        rows.dpi = dpi;
        rows.height = height;
        rows.width = width;
        getProjectData(store, &rows);
        QCOMPARE(store.table.projectListScrolls, scrolls);
        QCOMPARE(rows.columnWidth, column);
    }

    // An empty name in the file still takes a row after a load, so row positions and record
    // indexes stay equal. Such a record disappears from the file with the next save, as
    // randomBytesLoadAndSaveWithoutTheirDeletedRecords shows.
    void deletedRecordsOfTheFileAreShownAsRows()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeBytes(data.path(QStringLiteral("proj.dat")),
                   recordBytes(QStringLiteral("A")) + recordBytes(QString()) +
                       recordBytes(QStringLiteral("C")));
        RecordingRows rows;
        QCOMPARE(getProjectData(store, &rows), 3);
        QCOMPARE(rows.itemData, (QList<int> {0, 1, 2}));
    }

    // A load replaces the table in memory, so unsaved changes would be lost if they were not
    // written first.
    void reloadSavesAChangedTableFirst()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A"), QStringLiteral("B")});
        getProjectData(store, nullptr);
        (*store.table.projects)[1].completedTotal = 9;
        store.table.projectsDirty = 1;
        RecordingRows rows;
        QCOMPARE(getProjectData(store, &rows), 2);
        QCOMPARE(store.table.projectsDirty, 0);
        QCOMPARE((*store.table.projects)[1].completedTotal, 9);
        // Byte 184 is the total of the second record: 100 for the first record plus the offset 84.
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))).mid(184, 4),
                 QByteArray("\x09\0\0\0", 4));
    }

    // With an empty data folder a path could turn into a relative one and end up in the current
    // directory. The test makes the fixture's folder the current directory, so that such a file
    // would be seen there.
    void withoutDataDirectoryNoFileIsReadOrWritten()
    {
        DataDirFixture data;
        Store &store = data.store;
        store.dataDir.clear();
        setLogFolder(QString());
        const QString before = QDir::currentPath();
        QDir::setCurrent(data.dir());
        RecordingRows rows;
        // The results are kept in variables and compared after the current directory is set back,
        // because a failing QCOMPARE returns at once and would leave the wrong directory for the
        // tests that follow.
        const int count = getProjectData(store, &rows);
        saveProjectData(store);
        const int created = createNewProject(store, QStringLiteral("Shopping"));
        store.table.projectsDirty = 1;
        saveProjectData(store);
        QDir::setCurrent(before);

        // Without a folder the table is empty. The default projects appear only where there is a
        // folder in which the file is missing.
        QCOMPARE(count, 0);
        verifyCountMatchesTable(store);
        QCOMPARE(rows.itemData, QList<int> {NoProject});
        QCOMPARE(created, 0);
        QCOMPARE(store.table.projectCount, 0);
        QCOMPARE(entriesOf(data.dir()), QStringList());
    }

    void newProjectGetsItsThreeFilesAndTheLastRecord()
    {
        DataDirFixture data;
        Store &store = data.store;
        getProjectData(store, nullptr);
        saveProjectData(store);
        QCOMPARE(createNewProject(store, QStringLiteral("Shopping")), 1);
        QCOMPARE(readBytes(data.path(QStringLiteral("Shopping.txt"))),
                 golden("new-project-list.txt"));
        // Checks the reference file itself, so that an empty one could not match an equally empty
        // result.
        QCOMPARE(golden("new-project-list.txt").size(), 16);
        // The archive and history of a new project hold just the UTF-16 little-endian byte-order
        // mark. A later creation recognises unused files by this content.
        QCOMPARE(readBytes(data.path(QStringLiteral("Shopping_Archive.txt"))),
                 QByteArray("\xFF\xFE"));
        QCOMPARE(readBytes(data.path(QStringLiteral("Shopping_History.txt"))),
                 QByteArray("\xFF\xFE"));
        verifyCountMatchesTable(store);
        QCOMPARE(heldNames(store).last(), QStringLiteral("Shopping"));
        // On disk at once: a program killed now still has the record of the files.
        QCOMPARE(store.table.projectsDirty, 0);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))),
                 golden("default-table.dat") + recordBytes(QStringLiteral("Shopping")));

        // The reload reads back the file that the creation wrote: two default projects and the new
        // one.
        RecordingRows rows;
        QCOMPARE(getProjectData(store, &rows), 3);
        QCOMPARE(rows.itemData, (QList<int> {0, 1, 2}));
    }

    // No load comes first, so no table is held. The creation starts an empty one and does not fill
    // in the default projects.
    void newProjectWithoutHeldTableStartsOne()
    {
        DataDirFixture data;
        Store &store = data.store;
        QCOMPARE(createNewProject(store, QStringLiteral("Shopping")), 1);
        QCOMPARE(heldNames(store), QStringList {QStringLiteral("Shopping")});
        QCOMPARE(store.table.projectCount, 1);
    }

    void newProjectWithEmptyNameCreatesNothing()
    {
        DataDirFixture data;
        Store &store = data.store;
        getProjectData(store, nullptr);
        QCOMPARE(checkNewProjectName(store, QString()), ProjectNameProblem::Empty);
        // The refusal comes before anything is written. Even the default table, which is marked as
        // changed at this point, is not saved along the way.
        QCOMPARE(createNewProject(store, QString()), 0);
        QCOMPARE(store.table.projectCount, 2);
        QCOMPARE(entriesOf(data.dir()), QStringList());
    }

    // Each row gives a name and the reason for which it is refused. Some names break more than one
    // rule, so the expected reason also fixes the order of the checks: "." ends in a dot but is
    // reported as reserved.
    void refusedNamesCreateNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ProjectNameProblem>("problem");
        using P = ProjectNameProblem;
        QTest::newRow("tab") << QStringLiteral("a\tb") << P::InvalidCharacter;
        QTest::newRow("line feed") << QStringLiteral("a\nb") << P::InvalidCharacter;
        QTest::newRow("U+0000") << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                                << P::InvalidCharacter;
        QTest::newRow("DEL") << QStringLiteral("a\x7F") << P::InvalidCharacter;
        // Half of a surrogate pair is no character. It is refused at the end of a name as well as
        // in front of another letter.
        QTest::newRow("lone high surrogate")
            << QStringLiteral("a") + QChar(0xD83D) << P::InvalidCharacter;
        QTest::newRow("lone low surrogate")
            << QString(QChar(0xDE00)) + QStringLiteral("a") << P::InvalidCharacter;
        // The loop runs over a QByteArray because the bare literal would also deliver its
        // terminating zero.
        for (const char c : QByteArray("<>:\"/\\|?*"))
            QTest::addRow("holding %c", c) << QStringLiteral("a") + QLatin1Char(c) +
                    QStringLiteral("b") << P::InvalidCharacter;
        QTest::newRow("../escape") << QStringLiteral("../escape") << P::InvalidCharacter;
        QTest::newRow("ends in a dot") << QStringLiteral("Notes.") << P::BadEnding;
        QTest::newRow("ends in a blank") << QStringLiteral("Notes ") << P::BadEnding;
        QTest::newRow(".") << QStringLiteral(".") << P::Reserved;
        QTest::newRow("..") << QStringLiteral("..") << P::Reserved;
        // The device names count in upper, lower and mixed case. COM and LPT are reserved with the
        // digits 1 to 9, while COM0 and COM10 are accepted, see acceptedNames_data.
        for (const char *device : {"CON", "prn", "Aux", "NUL", "COM1", "com9", "LPT1", "lpt9"})
            QTest::addRow("device %s", device) << QString::fromLatin1(device) << P::Reserved;
        QTest::newRow("device with an extension") << QStringLiteral("nul.txt") << P::Reserved;
        // What counts is the part before the dot without its trailing blanks, so "CON .x" is
        // treated like "CON".
        QTest::newRow("device with blanks before the dot")
            << QStringLiteral("CON .x") << P::Reserved;
        // Reserved is "lg_" with two letters after it, in either case. "lg_DEU" has three letters
        // and "lg_1x" has a digit, so both are accepted.
        QTest::newRow("language file") << QStringLiteral("lg_DE") << P::Reserved;
        QTest::newRow("language file, other case") << QStringLiteral("LG_fr") << P::Reserved;
        QTest::newRow("existing project") << QStringLiteral("Home") << P::AlreadyExists;
        QTest::newRow("existing project, other case") << QStringLiteral("wORK") << P::AlreadyExists;
        // The files named in this row and the next ones are placed by the test itself. A new
        // project needs three files, so a clash with a list, an archive or a history is enough to
        // refuse the name.
        QTest::newRow("existing list file, other case")
            << QStringLiteral("NOTES") << P::AlreadyExists;
        QTest::newRow("existing archive file") << QStringLiteral("Old") << P::AlreadyExists;
        QTest::newRow("existing history file") << QStringLiteral("Trip") << P::AlreadyExists;
        QTest::newRow("list file that is another project's history")
            << QStringLiteral("Home_History") << P::AlreadyExists;
        // The name is checked as it would be stored. It is cut to 39 units, the last of which is
        // the blank, although the typed name ends in "c".
        QTest::newRow("blank at the cut")
            << QString(38, QLatin1Char('x')) + QStringLiteral(" abc") << P::BadEnding;
        QTest::newRow("right-to-left override U+202E")
            << QStringLiteral("txt.\u202Eexe") << P::InvisibleCharacter;
        QTest::newRow("zero-width space U+200B")
            << QStringLiteral("Ho\u200Bme") << P::InvisibleCharacter;
        QTest::newRow("byte-order mark U+FEFF inside")
            << QStringLiteral("a\uFEFFb") << P::InvisibleCharacter;
        QTest::newRow("line separator U+2028")
            << QStringLiteral("a\u2028b") << P::InvisibleCharacter;
        QTest::newRow("paragraph separator U+2029")
            << QStringLiteral("a\u2029b") << P::InvisibleCharacter;
        // U+E0001 takes two UTF-16 units, so the check must look at whole characters and not at
        // single units.
        QTest::newRow("format character beyond the BMP (U+E0001)")
            << QStringLiteral("a\U000E0001") << P::InvisibleCharacter;
        QTest::newRow("leading blank") << QStringLiteral(" lead") << P::LeadingBlank;
        // The name is an E followed by a combining accent, while the file has one composed letter
        // in lower case. They match after normalising and ignoring case.
        QTest::newRow("existing file, other normalisation")
            << QStringLiteral("CAFE\u0301") << P::AlreadyExists;
    }

    void refusedNamesCreateNothing()
    {
        QFETCH(QString, name);
        QFETCH(ProjectNameProblem, problem);
        DataDirFixture data;
        Store &store = data.store;
        getProjectData(store, nullptr);
        saveProjectData(store);
        // The files get real content, because files as a broken-off creation leaves them would be
        // taken over instead of being an obstacle.
        for (const QString &file :
             {QStringLiteral("notes.txt"), QStringLiteral("OLD_archive.TXT"),
              QStringLiteral("trip_History.txt"), QStringLiteral("Home_History.txt"),
              QStringLiteral("Caf\u00E9.txt")})
            writeBytes(data.path(file), "kept");
        const QStringList filesBefore = entriesOf(data.dir());

        // The check alone and the creation are both called, since the creation must apply the same
        // rules without relying on its caller.
        QCOMPARE(checkNewProjectName(store, name), problem);
        QCOMPARE(createNewProject(store, name), 0);
        QCOMPARE(entriesOf(data.dir()), filesBefore);
        for (const char *file : {"notes.txt", "OLD_archive.TXT", "trip_History.txt"})
            QCOMPARE(readBytes(data.path(QLatin1String(file))), QByteArray("kept"));
        QCOMPARE(store.table.projectCount, 2);
        QCOMPARE(store.table.projectsDirty, 0);
    }

    // Names close to a refused pattern that must pass, and names that are stored shorter than
    // typed.
    void acceptedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        const QString x38(38, QLatin1Char('x'));
        for (const char *name : {"COM10", "COM0", "CONSOLE", "lg_DEU", "lg_1x", "Bulg_Trip", "a.b",
                                 ".hidden", "in  two"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << QString::fromLatin1(name);
        QTest::newRow("non-Latin") << QStringLiteral("\u65E5\u672C \U0001F600")
                                   << QStringLiteral("\u65E5\u672C \U0001F600");
        // The name has 38 + 7 = 45 units and is cut to 39, which leaves the last of the 40 units
        // of the field for the terminator.
        QTest::newRow("45 units, cut to 39")
            << x38 + QStringLiteral("yzzzzzz") << x38 + QLatin1Char('y');
        // The emoji takes units 38 and 39, counted from 0, so a cut at 39 units would keep half of
        // it. The whole pair is dropped and 38 units remain.
        QTest::newRow("surrogate pair across the cut") << x38 + QStringLiteral("\U0001F600") << x38;
    }

    void acceptedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        DataDirFixture data;
        Store &store = data.store;
        getProjectData(store, nullptr);
        QCOMPARE(checkNewProjectName(store, name), ProjectNameProblem::None);
        QCOMPARE(createNewProject(store, name), 1);
        // The record and the file names must use the same shortened name, or the project would not
        // find its files later.
        QCOMPARE(heldNames(store).last(), stored);
        QCOMPARE(readBytes(data.path(stored + QStringLiteral(".txt"))),
                 golden("new-project-list.txt"));
        QVERIFY(QFileInfo::exists(data.path(stored + QStringLiteral("_Archive.txt"))));
        QVERIFY(QFileInfo::exists(data.path(stored + QStringLiteral("_History.txt"))));
        // And "proj.dat", and the projects' lifecycle file with its creation.
        QCOMPARE(entriesOf(data.dir()).size(), 5);
        const QByteArray events = readBytes(data.path(QStringLiteral("proj_events.dat")));
        // The event file is UTF-16 with lines ending in CR LF, and it records the name as stored,
        // after the cut.
        QVERIFY(events.endsWith(utf16(QStringLiteral(" created ") + stored + "\r\n")));
    }

    // A creation that was broken off may leave files but no record. Files that hold nothing of the
    // user's must not block the name for good, while a single file with other content must.
    void leftoversOfAnInterruptedCreationAreTakenOver_data()
    {
        QTest::addColumn<QVariantMap>("files");  // name: bytes, or "<folder>"
        QTest::addColumn<bool>("created");
        const QByteArray fresh = golden("new-project-list.txt");
        const QByteArray bom("\xFF\xFE");
        QTest::newRow("a new project's three files") << QVariantMap {{"Shopping.txt", fresh},
                                                                     {"Shopping_Archive.txt", bom},
                                                                     {"Shopping_History.txt", bom}}
                                                     << true;
        QTest::newRow("empty files, killed before the first write")
            << QVariantMap {{"Shopping.txt", QByteArray()}, {"Shopping_Archive.txt", QByteArray()}}
            << true;
        QTest::newRow("the list file alone") << QVariantMap {{"Shopping.txt", fresh}} << true;
        // The names on disk differ in case from the new project's. After the takeover the folder
        // must show the spelling of the new name.
        QTest::newRow("in another case")
            << QVariantMap {{"shopping.txt", fresh}, {"SHOPPING_History.txt", bom}} << true;
        QTest::newRow("a list with an item")
            << QVariantMap {{"Shopping.txt", utf16File({"-----", "milk"})}} << false;
        QTest::newRow("a history with a line")
            << QVariantMap {{"Shopping.txt", fresh},
                            {"Shopping_History.txt", utf16File({"05.03,14:07 - x milk"})}}
            << false;
        // The bytes of a new list are harmless in a list file, but an archive starts with the
        // byte-order mark alone. The content is judged by the kind of file.
        QTest::newRow("an archive of the list's bytes")
            << QVariantMap {{"Shopping_Archive.txt", fresh}} << false;
        QTest::newRow("a folder of the list's name")
            << QVariantMap {{"Shopping.txt", QByteArray("<folder>")}} << false;
    }

    void leftoversOfAnInterruptedCreationAreTakenOver()
    {
        QFETCH(QVariantMap, files);
        QFETCH(bool, created);
        DataDirFixture data;
        Store &store = data.store;
        getProjectData(store, nullptr);
        saveProjectData(store);
        // The files are placed after the table was saved, so the folder holds files of "Shopping"
        // while no record names it.
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it.value().toByteArray() == "<folder>")
                makeNotAFile(data.path(it.key()), NotAFile::Folder);
            else
                writeBytes(data.path(it.key()), it.value().toByteArray());
        }
        const QStringList before = entriesOf(data.dir());

        QCOMPARE(createNewProject(store, QStringLiteral("Shopping")), int(created));
        if (!created) {
            // A refusal must leave the folder as it was. Files that would have qualified for a
            // takeover must not be changed before the one that does not qualify is found.
            QCOMPARE(entriesOf(data.dir()), before);
            for (auto it = files.begin(); it != files.end(); ++it) {
                if (it.value().toByteArray() != "<folder>")
                    QCOMPARE(readBytes(data.path(it.key())), it.value().toByteArray());
            }
            return;
        }
        // The list is exact, so files in another spelling must be gone and missing ones added.
        QCOMPARE(entriesOf(data.dir()),
                 (QStringList {"Shopping.txt", "Shopping_Archive.txt", "Shopping_History.txt",
                               "proj.dat", "proj_events.dat"}));
        QCOMPARE(readBytes(data.path("Shopping.txt")), golden("new-project-list.txt"));
        QCOMPARE(readBytes(data.path("Shopping_History.txt")), QByteArray("\xFF\xFE"));
        QCOMPARE(heldNames(store).last(), QStringLiteral("Shopping"));
    }

    void filesOfARecordAreNeverTakenOver()
    {
        DataDirFixture data;
        Store &store = data.store;
        getProjectData(store, nullptr);
        saveProjectData(store);
        // Home's history holds only its byte-order mark, as a new project's would.
        writeBytes(data.path("Home_History.txt"), "\xFF\xFE");
        // By its content the file could be taken over, but it is the history of the existing
        // project "Home". The table therefore has to be consulted as well as the files.
        QCOMPARE(checkNewProjectName(store, QStringLiteral("home_history")),
                 ProjectNameProblem::AlreadyExists);
        QCOMPARE(createNewProject(store, QStringLiteral("home_history")), 0);
        QCOMPARE(readBytes(data.path("Home_History.txt")), QByteArray("\xFF\xFE"));
    }

    // "e" with a combining accent and the composed letter look the same, so both spellings count
    // as one project. The accent itself still matters, as "Cafe" is free.
    void namesAreComparedInNfcIgnoringCase()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeBytes(data.path("proj.dat"), recordBytes(QStringLiteral("Caf\u00E9")));
        getProjectData(store, nullptr);
        for (const QString &name : {QStringLiteral("Cafe\u0301"), QStringLiteral("CAF\u00C9"),
                                    QStringLiteral("cafe\u0301")})
            QCOMPARE(checkNewProjectName(store, name), ProjectNameProblem::AlreadyExists);
        QCOMPARE(checkNewProjectName(store, QStringLiteral("Cafe")), ProjectNameProblem::None);
    }

    void deletingARecordRemovesOnlyFilesNoOtherRecordUses()
    {
        DataDirFixture data;
        Store &store = data.store;
        // The names overlap on purpose. Two records share all three files of "Home", and the list
        // of "Home_History" is the same file as the history of "Home".
        const QStringList names {"Home", "Home", "Home_History", "a\nb"};
        QByteArray table;
        for (const QString &name : names)
            table += recordBytes(name);
        writeBytes(data.path("proj.dat"), table);
        // Home's files last: its history is the third record's list.
        for (const QString &name : {names[3], names[2], names[0]})
            for (const char *suffix : {"", "_Archive", "_History"})
                writeBytes(data.path(name + QLatin1String(suffix) + ".txt"), name.toUtf8());
        // Records the create rules would refuse (a duplicate, a line feed) stay visible.
        RecordingRows rows;
        QCOMPARE(getProjectData(store, &rows), 4);

        // Records move down after each removal, so index 1 names the second "Home", then
        // "Home_History", then the name with the line feed.
        removeProject(store, &rows, 1);  // the second "Home": every file is the first one's
        QCOMPARE(heldNames(store), (QStringList {"Home", "Home_History", "a\nb"}));
        QCOMPARE(readBytes(data.path("Home.txt")), QByteArray("Home"));
        removeProject(store, &rows, 1);  // its list file is Home's history
        QCOMPARE(readBytes(data.path("Home_History.txt")), QByteArray("Home"));
        // The archive of "Home_History" belongs to no other record, so it goes although the list
        // file stays.
        QVERIFY(!QFileInfo::exists(data.path("Home_History_Archive.txt")));
        removeProject(store, &rows, 1);
        QCOMPARE(heldNames(store), QStringList {"Home"});
        QCOMPARE(entriesOf(data.dir()),
                 (QStringList {"Home.txt", "Home_Archive.txt", "Home_History.txt", "proj.dat",
                               "proj_events.dat"}));
        // The last user of the shared files is removed now, so they are deleted as well. The table
        // file stays, even with no record left.
        removeProject(store, &rows, 0);
        QCOMPARE(entriesOf(data.dir()), (QStringList {"proj.dat", "proj_events.dat"}));
    }

    void listFileThatCannotBeWrittenCreatesNoRecord()
    {
        DataDirFixture data;
        Store &store = data.store;
        getProjectData(store, nullptr);
        saveProjectData(store);
        // Starts at 1, so the check for 0 passes only if the call really returned 0.
        int created = 1;
        {
            // Room for nothing but the byte-order mark.
            const FileSizeLimit limit(2);
            created = createNewProject(store, QStringLiteral("Shopping"));
        }
        QCOMPARE(created, 0);
        QCOMPARE(store.table.projectCount, 2);
        QCOMPARE(store.table.projectsDirty, 0);
        // The files begun before the failure must be removed again; otherwise they would remain
        // without a record.
        QCOMPARE(entriesOf(data.dir()), QStringList {QStringLiteral("proj.dat")});

        // A missing data folder makes the creation fail too, and the table must not gain a record
        // for files that do not exist.
        store.dataDir = data.path(QStringLiteral("missing"));
        QCOMPARE(createNewProject(store, QStringLiteral("Shopping")), 0);
        QCOMPARE(store.table.projectCount, 2);
    }

    void removingTheFirstOfThreeDeletesItsFilesAndMovesTheOthersDown()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        RecordingRows rows;
        getProjectData(store, &rows);
        removeProject(store, &rows, 0);
        QCOMPARE(heldNames(store), (QStringList {QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(store.table.projectCount, 2);
        QCOMPARE(store.table.projectsDirty, 0);
        QCOMPARE(rows.itemData, (QList<int> {0, 1}));
        const QByteArray saved = readBytes(data.path(QStringLiteral("proj.dat")));
        // Two records of 100 bytes. The file shrinks with the removal, and the records that moved
        // keep their counters.
        QCOMPARE(saved.size(), 200);
        QCOMPARE(saved,
                 recordBytes(QStringLiteral("B"), {1, 2, 3, 0, 0}) +
                     recordBytes(QStringLiteral("C"), {1, 2, 3, 0, 0}));
        QCOMPARE(entriesOf(data.dir()),
                 (QStringList {QStringLiteral("B.txt"), QStringLiteral("B_Archive.txt"),
                               QStringLiteral("B_History.txt"), QStringLiteral("C.txt"),
                               QStringLiteral("C_Archive.txt"), QStringLiteral("C_History.txt"),
                               QStringLiteral("proj.dat"), QStringLiteral("proj_events.dat")}));
    }

    // A list let go with "Done" is still on its way to its file when its
    // project is deleted: the delete waits for it, and a list that waits to be
    // saved after that write failed goes with its project.
    void removingAProjectRightAfterDoneWaitsForItsListWrite()
    {
        DataDirFixture data;
        // The table needs two projects, so that one is left to show that the removal hit the right
        // record.
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A"), QStringLiteral("B")});
        RecordingRows rows;
        getProjectData(store, &rows);
        // The list is held in memory and changed, so closing it has something to write.
        getListData(store, 0, ListKindList);
        appendListLine(store, QStringLiteral("added"));
        store.list.listDirty = 1;
        // A folder that holds a file takes the list file's place: the write fails.
        QVERIFY(QFile::remove(data.path(QStringLiteral("A.txt"))));
        // A folder with something in it cannot be replaced by renaming a file over it, so the list
        // write is certain to fail.
        QVERIFY(QDir(data.dir()).mkpath(QStringLiteral("A.txt/keep")));
        setListWritesInBackground(store, true);
        // Closing hands the list to the background writer and returns before the outcome is known.
        QVERIFY(closeListText(store, 0));

        removeProject(store, &rows, 0);
        // Read before background writing is switched off, so the answer shows what the removal
        // itself left behind. The checks come after the switch.
        const bool settled = !listWritesUnsettled(store);
        setListWritesInBackground(store, false);

        QVERIFY(settled);
        QVERIFY(!listTextHeld(store));
        QVERIFY(!listWaitsToBeSaved(store, projectKey(QStringLiteral("A"))));
        // Nothing of the deleted project is left for the end of the program to save.
        QVERIFY(writeBackUnsavedLists(store));
        QCOMPARE(heldNames(store), QStringList {QStringLiteral("B")});
        QVERIFY(!QFileInfo::exists(data.path(QStringLiteral("A_History.txt"))));
    }

    void removingWithoutARecordIndexDoesNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("no row selected (-1)") << -1;
        QTest::newRow("the No Projects row (999999)") << NoProject;
        QTest::newRow("one past the last record") << 3;
        QTest::newRow("most negative") << INT_MIN;
    }

    // An index outside the table must change neither the table nor the files, and must not redraw
    // the rows.
    void removingWithoutARecordIndexDoesNothing()
    {
        QFETCH(int, index);
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        const QStringList filesBefore = entriesOf(data.dir());
        const QByteArray fileBefore = readBytes(data.path(QStringLiteral("proj.dat")));
        RecordingRows rows;
        getProjectData(store, &rows);
        // The load has already refreshed the rows once, so the counter is set back to see what the
        // removal does.
        rows.refreshes = 0;
        removeProject(store, &rows, index);
        QCOMPARE(store.table.projectCount, 3);
        QCOMPARE(store.table.projectsDirty, 0);
        QCOMPARE(rows.refreshes, 0);
        QCOMPARE(entriesOf(data.dir()), filesBefore);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))), fileBefore);

        // A fresh store on the same folder holds no table: there is no record to remove.
        Store fresh(data.dir());
        // Index 0 would be valid in the loaded store, but this one has never loaded a table. The
        // removal must notice that before it uses the index.
        removeProject(fresh, &rows, 0);
        QCOMPARE(entriesOf(data.dir()), filesBefore);
    }

    // The stored name comes from a file and may contain anything, so it is not bound by the rules
    // for new names. Used in a path, "../victim" would lead to the parent folder.
    void removingNeverDeletesAFileOutsideTheDataDirectory_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::newRow("../victim") << QStringLiteral("../victim");
        QTest::newRow("sub/victim") << QStringLiteral("sub/victim");
        QTest::newRow("..") << QStringLiteral("..");
        QTest::newRow(".") << QStringLiteral(".");
    }

    void removingNeverDeletesAFileOutsideTheDataDirectory()
    {
        QFETCH(QString, storedName);
        // A folder of its own around the data folder, so that the files placed in the parent
        // belong to the test.
        QTemporaryDir outer;
        const QString dataDir = outer.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dataDir + QStringLiteral("/sub")));
        Store store(dataDir);
        setLogFolder(dataDir);
        // These are the places the stored names could lead to. The name ".." with ".txt" appended
        // gives "...txt" inside the data folder, and "." gives "..txt".
        const QStringList victims {outer.filePath(QStringLiteral("victim.txt")),
                                   outer.filePath(QStringLiteral("victim_History.txt")),
                                   outer.filePath(QStringLiteral(".txt")),
                                   outer.filePath(QStringLiteral("..txt")),
                                   dataDir + QStringLiteral("/sub/victim.txt"),
                                   dataDir + QStringLiteral("/...txt"),
                                   dataDir + QStringLiteral("/..txt")};
        for (const QString &victim : victims)
            writeBytes(victim, "kept");
        writeBytes(dataDir + QStringLiteral("/proj.dat"),
                   recordBytes(storedName) + recordBytes(QStringLiteral("B")));
        RecordingRows rows;
        getProjectData(store, &rows);
        removeProject(store, &rows, 0);
        // The record itself does go; just the deletion of files is withheld for such a name.
        QCOMPARE(heldNames(store), QStringList {QStringLiteral("B")});
        for (const QString &victim : victims)
            QVERIFY2(QFileInfo::exists(victim), qPrintable(victim));
    }

    // The held list is tied to its project by key and not by index, because indexes shift when a
    // record above is removed.
    void heldListFollowsItsProjectWhenRecordsMoveDown()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        getProjectData(store, nullptr);
        store.list.listText = QStringLiteral("\uFEFF-----\r\n");
        store.list.listDirty = 1;
        // Index 2 is project "C". After the removal of "A" the key is the same, but it is now
        // found at index 1.
        store.list.textKey = store.keyOf(2);
        removeProject(store, nullptr, 0);
        QCOMPARE(store.list.textKey, projectKey(QStringLiteral("C")));
        QCOMPARE(store.projectIndexOf(store.list.textKey), 1);
        QVERIFY(store.list.listText);

        // Now the project of the held list goes. Its text is dropped although it is marked as
        // changed, since there is no project left to save it for.
        removeProject(store, nullptr, 1);
        QVERIFY(!store.list.listText);
        QVERIFY(store.list.textKey.isEmpty());
        QCOMPARE(heldNames(store), QStringList {QStringLiteral("B")});
    }

    void cleanTableIsNotSaved()
    {
        DataDirFixture data;
        Store &store = data.store;
        setTracing(true);
        getProjectData(store, nullptr);
        // The default table comes marked as changed. Clearing the mark by hand shows that the save
        // looks at the mark and not at whether the file exists.
        store.table.projectsDirty = 0;
        saveProjectData(store);
        QVERIFY(!QFileInfo::exists(data.path(QStringLiteral("proj.dat"))));
        // A save with nothing to do returns before it writes its trace line.
        QCOMPARE(logLines(data), QStringList {QStringLiteral("getProjectData")});
    }

    void failedSaveKeepsTheTableChangedAndTheOldFileWhole()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        const QByteArray old = readBytes(data.path(QStringLiteral("proj.dat")));
        getProjectData(store, nullptr);
        (*store.table.projects)[0].openCount = 40;
        store.table.projectsDirty = 1;
        {
            // The table needs 300 bytes, so the write breaks off after 100. The old file must
            // survive, which rules out writing straight into it.
            const FileSizeLimit limit(100);
            saveProjectData(store);
        }
        QCOMPARE(store.table.projectsDirty, 1);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))), old);

        const QString dataDir = store.dataDir;
        // The folder must not be created by the save. The table stays marked as changed, so the
        // next attempt still writes it.
        store.dataDir = data.path(QStringLiteral("missing"));
        saveProjectData(store);
        QCOMPARE(store.table.projectsDirty, 1);
        QVERIFY(!QFileInfo::exists(store.dataDir));

        store.dataDir = dataDir;
        saveProjectData(store);
        QCOMPARE(store.table.projectsDirty, 0);
        // Byte 80 is the open count of the first record, and 40 is 0x28. The change made before
        // the two failures has reached the file.
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))).mid(80, 4),
                 QByteArray("\x28\0\0\0", 4));
    }

    void saveIntoAReadOnlyDataDirectoryFails()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A")});
        const QByteArray old = readBytes(data.path(QStringLiteral("proj.dat")));
        getProjectData(store, nullptr);
        store.table.projectsDirty = 1;
        // The folder loses its write permission while "proj.dat" itself stays writable.
        // Overwriting that file would succeed, so the expected failure shows that the save needs
        // to make a new file in the folder.
        QFile::setPermissions(data.dir(), QFile::ReadOwner | QFile::ExeOwner);
        // Root may write in spite of the permissions. That is asked here, and the test is skipped
        // later, once the folder is writable again and can be cleaned up.
        const bool stillWritable = ::access(QFile::encodeName(data.dir()).constData(), W_OK) == 0;
        if (!stillWritable)
            saveProjectData(store);
        // Set back before the checks, because a failed check would leave the test with a folder
        // that cannot be emptied.
        QFile::setPermissions(data.dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (stillWritable)
            QSKIP("permissions do not bind this user (root)");
        QCOMPARE(store.table.projectsDirty, 1);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))), old);
    }

    void reloadAfterAFailedSaveKeepsTheChangesInMemory()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A"), QStringLiteral("B")});
        const QByteArray old = readBytes(data.path(QStringLiteral("proj.dat")));
        RecordingRows rows;
        getProjectData(store, &rows);
        {
            // A new list file of 16 bytes fits into the limit, but the table of 300 bytes does
            // not. The files of "C" are therefore created while its record exists only in memory.
            const FileSizeLimit limit(100);
            QCOMPARE(createNewProject(store, QStringLiteral("C")), 1);
            QCOMPARE(store.table.projectsDirty, 1);
            // The load would normally read the two records on disk. As the save before it fails,
            // it keeps the three in memory, or "C" would be lost.
            QCOMPARE(getProjectData(store, &rows), 3);
            // A deletion whose table cannot be saved does not happen: the record
            // on disk keeps its files.
            removeProject(store, &rows, 0);
        }
        QCOMPARE(heldNames(store),
                 (QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        verifyCountMatchesTable(store);
        QCOMPARE(rows.itemData, (QList<int> {0, 1, 2}));
        QCOMPARE(store.table.projectsDirty, 1);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))), old);
        QCOMPARE(readBytes(data.path(QStringLiteral("A.txt"))), QByteArray("A"));

        // The limit is gone, so the same call now saves first and then loads. The file gains the
        // record of "C", and "A" is still there.
        QCOMPARE(getProjectData(store, &rows), 3);
        QCOMPARE(store.table.projectsDirty, 0);
        QCOMPARE(readBytes(data.path(QStringLiteral("proj.dat"))),
                 old + recordBytes(QStringLiteral("C")));
    }

    void unreadableProjectFileIsNeverReplaced()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A")});
        const QString path = data.path(QStringLiteral("proj.dat"));
        const QByteArray old = readBytes(path);
        QFile::setPermissions(path, QFile::WriteOwner);
        QFile probe(path);
        // If the file opens without read permission, the user is root and the case cannot be
        // produced. The permissions are restored before the skip.
        if (probe.open(QIODevice::ReadOnly)) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            QSKIP("permissions do not bind this user (root)");
        }
        // An unreadable file gives the default table, as a missing one does, but it must not be
        // treated as missing: saving the defaults would destroy the user's projects.
        QCOMPARE(getProjectData(store, nullptr), 2);
        QCOMPARE(store.table.projectsDirty, 1);
        saveProjectData(store);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(store.table.projectsDirty, 1);
        QCOMPARE(readBytes(path), old);
    }

    // Opening a FIFO for reading normally waits until someone writes to it, so the kind of file
    // has to be found out without such an open, or the program would hang at its start.
    void projectFileThatIsNoReadableFileIsToldOnceAndNeverReplaced_data()
    {
        QTest::addColumn<NotAFile>("kind");
        QTest::addColumn<FileProblem>("problem");
        QTest::newRow("a folder") << NotAFile::Folder << FileProblem::Folder;
        QTest::newRow("a FIFO, which no open may wait on")
            << NotAFile::Fifo << FileProblem::NotRegularFile;
    }

    void projectFileThatIsNoReadableFileIsToldOnceAndNeverReplaced()
    {
        QFETCH(NotAFile, kind);
        QFETCH(FileProblem, problem);
        DataDirFixture data;
        Store &store = data.store;
        const QString path = data.path(QStringLiteral("proj.dat"));
        makeNotAFile(path, kind);
        QCOMPARE(getProjectData(store, nullptr), 2);
        QCOMPARE(store.table.projectsDirty, 1);
        QCOMPARE(store.trouble.unreadableTable, problem);
        QVERIFY(store.trouble.unreadableTableToTell);
        store.trouble.unreadableTableToTell = false;  // the screens told it

        // The creation succeeds because the three files can be written, although the table cannot
        // be saved. The project lives in memory, and the table stays marked as changed.
        QCOMPARE(createNewProject(store, QStringLiteral("Shopping")), 1);
        // A reload finds the same obstacle and keeps the three projects instead of going back to
        // the two defaults.
        QCOMPARE(getProjectData(store, nullptr), 3);
        QCOMPARE(store.table.projectsDirty, 1);
        // The start's message said the file is kept as it is: nothing more to tell.
        QVERIFY(!store.trouble.unreadableTableToTell);
        QVERIFY(!store.trouble.tableSaveFailureToTell);
        const QFileInfo after(path);
        // The object is still in its place and has not been replaced by a regular file.
        QVERIFY(after.exists() && !after.isFile());
    }

    // A link in the table's place could lead to another folder's table: it is
    // neither read (the start tells it as no regular file) nor replaced.
    void projectFileThatIsALinkIsNeitherReadNorReplaced()
    {
        DataDirFixture data;
        Store &store = data.store;
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("proj.dat"));
        // The content is a valid table, so a load that followed the link would show "Theirs"
        // instead of the two default projects.
        const QByteArray outsideBytes = projectTableOf({QStringLiteral("Theirs")});
        writeBytes(outside, outsideBytes);
        const QString path = data.path(QStringLiteral("proj.dat"));
        QVERIFY(QFile::link(outside, path));

        QCOMPARE(getProjectData(store, nullptr), 2);
        QCOMPARE(store.trouble.unreadableTable, FileProblem::NotRegularFile);
        QVERIFY(store.trouble.unreadableTableToTell);
        QCOMPARE(createNewProject(store, QStringLiteral("Shopping")), 1);
        QCOMPARE(store.table.projectsDirty, 1);
        // A save that replaced the link would leave a regular file here, and one that followed it
        // would change the bytes outside. Both are ruled out.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(readBytes(outside), outsideBytes);
    }

    void failedSaveIsToldOnceForEachRunOfFailures()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A")});
        getProjectData(store, nullptr);
        const QString dataDir = store.dataDir;
        store.dataDir = data.path(QStringLiteral("gone"));  // the folder went away
        // Three failures in a row ask for one message. The failing state stays set throughout,
        // while the request to tell appears at the first attempt and not again after it was
        // cleared.
        for (int attempt = 0; attempt < 3; ++attempt) {
            store.table.projectsDirty = 1;
            saveProjectData(store);
            QVERIFY(store.trouble.tableSaveFailing);
            QCOMPARE(store.trouble.tableSaveFailureToTell, attempt == 0);
            store.trouble.tableSaveFailureToTell = false;  // the screens told it
        }
        store.dataDir = dataDir;
        // A successful save ends the run of failures, so the next failure is news again and must
        // be told.
        saveProjectData(store);
        QCOMPARE(store.table.projectsDirty, 0);
        QVERIFY(!store.trouble.tableSaveFailing);

        store.dataDir = data.path(QStringLiteral("gone"));
        store.table.projectsDirty = 1;
        saveProjectData(store);
        QVERIFY(store.trouble.tableSaveFailureToTell);
        // A failed save is reported on its own and does not mark the table as unreadable.
        QCOMPARE(store.trouble.unreadableTable, FileProblem::None);
    }

    void faultWhileFillingRowsIsCaughtAndGivesTheCountReached()
    {
        DataDirFixture data;
        Store &store = data.store;
        writeProjects(data, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        RecordingRows rows;
        // The second insert throws. The table is complete by then, so the count is still 3, though
        // the list on the screen is not filled to its end.
        rows.failAtRow = 1;
        QCOMPARE(getProjectData(store, &rows), 3);
        verifyCountMatchesTable(store);
        // The line is written although tracing was not turned on, unlike the trace lines in
        // noTraceLinesWithLoggingOff.
        QCOMPARE(logLines(data), QStringList {QStringLiteral("** Exception: getProjectData **")});
    }

    // Just the day of the month is stored and compared, so 7 December after 7 November counts as
    // the same day and nothing is reset.
    void dailyReset_data()
    {
        QTest::addColumn<int>("storedDay");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("resets");
        QTest::newRow("same day") << 7 << QDate(2026, 11, 7) << false;
        QTest::newRow("another day") << 6 << QDate(2026, 11, 7) << true;
        QTest::newRow("same day of a later month") << 7 << QDate(2026, 12, 7) << false;
        QTest::newRow("first start (no day stored)") << 0 << QDate(2026, 11, 7) << true;
    }

    void dailyReset()
    {
        QFETCH(int, storedDay);
        QFETCH(QDate, today);
        QFETCH(bool, resets);
        DataDirFixture data;
        Store &store = data.store;
        QVariantMap values {{SettingsKey::InstallDir, data.dir()}};
        // The key is left out for 0, so that the row for the first start really has no stored day.
        if (storedDay)
            values.insert(SettingsKey::CurrDay, storedDay);
        writeSettingsStore(values);
        const QString storeFile = settingsStore()->fileName();
        const QByteArray storeBefore = readBytes(storeFile);
        writeProjects(data, {QStringLiteral("A"), QStringLiteral("B")});
        getProjectData(store, nullptr);
        data.settings.currDay = storedDay;
        pinClock(QDateTime(today, QTime(8, 0)));

        checkDailyStatistics(store, data.settings);
        QCOMPARE(store.table.projectsDirty, int(resets));
        for (const ProjectRecord &r : *store.table.projects) {
            // The records start with 3 done today and 2 in total. The reset clears the first and
            // must not touch the second.
            QCOMPARE(r.completedToday, resets ? 0 : 3);
            QCOMPARE(r.completedTotal, 2);
        }
        QCOMPARE(data.settings.currDay, resets ? today.day() : storedDay);
        if (resets) {
            QCOMPARE(settingsStore()->value(SettingsKey::CurrDay).toInt(), today.day());
        } else {
            // Without a new day the settings file must not be written, not even with the same
            // values.
            QCOMPARE(readBytes(storeFile), storeBefore);
        }
    }

    // The day is held in memory too, so a store that is missing or cannot be
    // written does not make every later check reset "Today" again.
    void dailyResetRunsOnceADayWhereTheDayCannotBeStored_data()
    {
        QTest::addColumn<bool>("storeExists");
        QTest::newRow("no store") << false;
        QTest::newRow("full disk") << true;
    }

    void dailyResetRunsOnceADayWhereTheDayCannotBeStored()
    {
        QFETCH(bool, storeExists);
        DataDirFixture data;
        Store &store = data.store;
        if (storeExists)
            writeSettingsStore({{SettingsKey::InstallDir, data.dir()}});
        writeProjects(data, {QStringLiteral("A")});
        getProjectData(store, nullptr);
        data.settings.currDay = 6;
        pinClock(QDateTime(QDate(2026, 11, 7), QTime(8, 0)));
        {
            // No file can grow while this limit holds, which acts like a full disk. The reset in
            // memory must work all the same.
            const FileSizeLimit full(0);
            checkDailyStatistics(store, data.settings);
        }
        QCOMPARE((*store.table.projects)[0].completedToday, 0);
        QCOMPARE(store.table.projectsDirty, 1);
        QCOMPARE(data.settings.currDay, 7);
        // A store that exists but cannot be written is worth a message. Where there is no store,
        // nothing is told and none is created.
        QCOMPARE(data.settings.notStoredToTell, storeExists);
        QCOMPARE(QFileInfo::exists(settingsStore()->fileName()), storeExists);

        (*store.table.projects)[0].completedToday = 1;
        // Later on the same day the count of 1 must survive. A check that compared with the day in
        // the store would find 7 missing there and clear it again.
        pinClock(QDateTime(QDate(2026, 11, 7), QTime(21, 0)));
        checkDailyStatistics(store, data.settings);
        QCOMPARE((*store.table.projects)[0].completedToday, 1);
        // The next day resets again, so the day held in memory does not block later resets.
        pinClock(QDateTime(QDate(2026, 11, 8), QTime(8, 0)));
        checkDailyStatistics(store, data.settings);
        QCOMPARE((*store.table.projects)[0].completedToday, 0);
        QCOMPARE(data.settings.currDay, 8);
    }

    // A reset before a load has no records to clear but still marks the table as changed. The save
    // that follows must write nothing, as an empty file would hide the default table.
    void dailyResetWithoutTableMarksItChanged()
    {
        DataDirFixture data;
        Store &store = data.store;
        pinClock(QDateTime(QDate(2026, 11, 7), QTime(8, 0)));
        checkDailyStatistics(store, data.settings);
        QCOMPARE(store.table.projectsDirty, 1);
        saveProjectData(store);
        QCOMPARE(entriesOf(data.dir()), QStringList());
    }

    void dailyResetLogLine_data()
    {
        QTest::addColumn<int>("storedDay");
        QTest::addColumn<QString>("line");
        QTest::newRow("stored day 6")
            << 6 << QStringLiteral("checkDailyStatistics: 07.11, last: 6");
        QTest::newRow("no stored day")
            << 0 << QStringLiteral("checkDailyStatistics: 07.11, last: 0");
    }

    // The whole line is compared here, with its time and CR LF, since logLines removes both. The
    // hour 9 comes out as "09".
    void dailyResetLogLine()
    {
        QFETCH(int, storedDay);
        QFETCH(QString, line);
        DataDirFixture data;
        Store &store = data.store;
        setTracing(true);
        data.settings.currDay = storedDay;
        pinClock(QDateTime(QDate(2026, 11, 7), QTime(9, 4, 7)));
        checkDailyStatistics(store, data.settings);
        QCOMPARE(readBytes(data.path(QStringLiteral("Zorvane.log"))),
                 "07.11,09:04:07 - " + line.toLatin1() + "\r\n");
    }

    void traceLinesOfTheTableOperations()
    {
        DataDirFixture data;
        Store &store = data.store;
        setTracing(true);
        getProjectData(store, nullptr);
        saveProjectData(store);
        // The second save finds the table unchanged, so the expected list has one line for the two
        // calls.
        saveProjectData(store);
        createNewProject(store, QStringLiteral("Shopping"));
        createNewProject(store, QStringLiteral("Caf\u00E9 \u20AC\r\n"));
        // An empty name leaves no trace line, while the removal with index -1 below does, although
        // it changes nothing.
        createNewProject(store, QString());
        removeProject(store, nullptr, -1);
        QCOMPARE(logLines(data),
                 (QStringList {QStringLiteral("getProjectData"), QStringLiteral("saveProjectData"),
                               QStringLiteral("createNewProject: Shopping"),
                               QStringLiteral("saveProjectData"),
                               QStringLiteral("createNewProject: Caf\u00E9 ???"),
                               QStringLiteral("removeProject")}));
    }

    // Runs the traced operations with tracing left off. The log file must not even be created.
    void noTraceLinesWithLoggingOff()
    {
        DataDirFixture data;
        Store &store = data.store;
        getProjectData(store, nullptr);
        saveProjectData(store);
        createNewProject(store, QStringLiteral("Shopping"));
        getProjectData(store, nullptr);
        removeProject(store, nullptr, 2);
        pinClock(QDateTime(QDate(2026, 11, 7), QTime(8, 0)));
        checkDailyStatistics(store, data.settings);
        QVERIFY(!QFileInfo::exists(data.path(QStringLiteral("Zorvane.log"))));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it.
ZORVANE_TEST_MAIN_GUILESS(TestProjectTable)
#include "tst_projecttable.moc"
