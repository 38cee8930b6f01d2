/*
 * Writes history and archive files of chosen bytes into a project on disk and checks the lines
 * readTextFileLines gives for them. Two tests are driven by tables: a _data function fills the
 * rows, and the function of the same name runs once for each. Whole results are compared through
 * allLines, and damaged files come ready-made from the viewers folder of the test data. The last
 * test holds a list first, since reading a file for viewing must not disturb the one list text the
 * store holds.
 */
#include "store/listtext.h"
#include "store/textfilelines.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace testsupport;

namespace {

QByteArray fixture(const QString &name)
{
    return readBytes(QStringLiteral(ZORVANE_TEST_DATA "/viewers/") + name);
}

QStringList allLines(const TextFileLines &lines)
{
    QStringList all;
    for (int line = 0; line < lines.lineCount(); ++line)
        all.append(lines.line(line));
    return all;
}

}  // namespace

class TextFileLinesTest : public QObject {
    Q_OBJECT

private slots:
    void historyLinesAreReadAsTheLoaderCountsThem();
    void oddFilesGiveWhatCanBeShown_data();
    void oddFilesGiveWhatCanBeShown();
    void longLineIsCutToARowsCopyOutsideAPair();
    void missingOrUnreadableFileGivesNoLines_data();
    void missingOrUnreadableFileGivesNoLines();
    void readingLeavesTheHeldListAsItWas();
};

void TextFileLinesTest::historyLinesAreReadAsTheLoaderCountsThem()
{
    // The empty third entry must count as a line of its own, or every later index would shift.
    const QStringList history = {QStringLiteral("05.03,14:07 - x a"),
                                 QStringLiteral("05.03,14:08 - \u00BB b"), QString(),
                                 QStringLiteral("05.03,14:09 - a c")};
    ProjectOnDisk project({QStringLiteral("-----")});
    writeBytes(project.historyPath(), utf16File(history));

    const std::optional<TextFileLines> lines =
        readTextFileLines(project.store(), 0, ListKindHistory);
    QVERIFY(lines);
    QCOMPARE(allLines(*lines), history);
    QCOMPARE(lines->line(-1), QString());
    QCOMPARE(lines->line(4), QString());
    // getListData gives the last index, here 3, so one is added to reach the count of 4.
    QCOMPARE(getListData(project.store(), 0, ListKindHistory) + 1, lines->lineCount());
}

void TextFileLinesTest::oddFilesGiveWhatCanBeShown_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("only the byte-order mark") << "bom_only.txt" << QStringList();
    QTest::newRow("odd size: the torn last byte left out")
        << "odd_size.txt" << QStringList({"05.03,14:07 - x first", "05.03,14:08 - x second"});
    // The two lone halves are the same units that, side by side, make the U+1F600 of the third
    // line.
    QTest::newRow("lone surrogates kept as they are")
        << "lone_surrogates.txt"
        << QStringList({QStringLiteral("high ") + QChar(0xD83D) + QStringLiteral(" end"),
                        QStringLiteral("low ") + QChar(0xDE00) + QStringLiteral(" end"),
                        QStringLiteral("pair \U0001F600 ok")});
    QTest::newRow("lone CR and LF end lines, U+0000 left out")
        << "damaged_line_ends.txt" << QStringList({"one", "two", "three four", "five"});
}

void TextFileLinesTest::oddFilesGiveWhatCanBeShown()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    ProjectOnDisk project({QStringLiteral("-----")});
    const QByteArray bytes = fixture(file);
    // Without this, an empty read could pass for the byte-order mark row, whose expected list is
    // empty too.
    QVERIFY(!bytes.isEmpty());
    writeBytes(project.historyPath(), bytes);

    const std::optional<TextFileLines> lines =
        readTextFileLines(project.store(), 0, ListKindHistory);
    QVERIFY(lines);
    QCOMPARE(allLines(*lines), expected);
    // Reading must leave the damaged file as it is, byte for byte.
    QCOMPARE(readBytes(project.historyPath()), bytes);
}

void TextFileLinesTest::longLineIsCutToARowsCopyOutsideAPair()
{
    ProjectOnDisk project({QStringLiteral("-----")});
    // A line of 1 MB whose 259th unit is the first half of a pair.
    const QString pairAtTheCut = QString(258, QLatin1Char('w')) + QStringLiteral("\U0001F600");
    const QString huge = pairAtTheCut + QString(512 * 1024, QLatin1Char('z'));
    writeBytes(project.archivePath(), utf16File({huge, QStringLiteral("next")}));

    const std::optional<TextFileLines> lines =
        readTextFileLines(project.store(), 0, ListKindArchive);
    QVERIFY(lines);
    QCOMPARE(lines->lineCount(), 2);
    // A cut after the 259th unit would leave half a pair at the end, so the whole pair goes and
    // 258 units stay.
    QCOMPARE(lines->line(0), QString(258, QLatin1Char('w')));
    QCOMPARE(lines->line(1), QStringLiteral("next"));
}

void TextFileLinesTest::missingOrUnreadableFileGivesNoLines_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<bool>("folder");
    QTest::newRow("no such file") << 0 << false;
    QTest::newRow("a folder in the file's place") << 0 << true;
    QTest::newRow("no such project") << 1 << false;
    // The cast matches the column's int type, which QtTest checks when a value is streamed into a
    // row.
    QTest::newRow("no project") << int(NoProject) << false;
}

void TextFileLinesTest::missingOrUnreadableFileGivesNoLines()
{
    QFETCH(int, project);
    QFETCH(bool, folder);
    ProjectOnDisk home({QStringLiteral("-----")});
    // remove fails on a missing file, so this also proves that the project starts with a history;
    // the folder can take the name only afterwards.
    QVERIFY(QFile::remove(home.historyPath()));
    if (folder)
        QVERIFY(QDir(home.dir()).mkdir(QFileInfo(home.historyPath()).fileName()));

    QVERIFY(!readTextFileLines(home.store(), project, ListKindHistory));
    // Something stands at the path exactly when the row put a folder there: the failed read
    // neither creates the file nor clears the folder away.
    QCOMPARE(QFileInfo::exists(home.historyPath()), folder);
    QVERIFY(!QFileInfo::exists(home.logPath()));
}

void TextFileLinesTest::readingLeavesTheHeldListAsItWas()
{
    ProjectOnDisk project({QStringLiteral("a"), QStringLiteral("-----")});
    Store &store = project.store();
    writeBytes(project.historyPath(), utf16File({QStringLiteral("05.03,14:07 - x z")}));
    getListData(store, 0, ListKindList);
    appendListLine(store, u"b");
    // Set by hand, so that a read which saved or reloaded the list on its way would show in the
    // flag.
    store.list.listDirty = 1;
    const QString heldBefore = *store.list.listText;

    QVERIFY(readTextFileLines(store, 0, ListKindHistory));

    QVERIFY(listTextHeld(store));
    QCOMPARE(*store.list.listText, heldBefore);
    QCOMPARE(store.list.listDirty, 1);
    QCOMPARE(store.list.textKind, int(ListKindList));
    QCOMPARE(store.list.textKey, projectKey(QStringLiteral("Home")));
    // Index 2 is the appended b, after a and the marker; it exists only in the held text, not in
    // the list file.
    QCOMPARE(getListItem(store, 2), std::optional<QString>(QStringLiteral("b")));
}

ZORVANE_TEST_MAIN_GUILESS(TextFileLinesTest)
#include "tst_textfilelines.moc"
