/*
 * Checks the log writer and the guard that turns an exception into a log note. A test builds a
 * DataDirFixture first, pins the clock where the stamp matters, calls writeLog, writeExceptionNote
 * or guarded, and then compares the raw bytes of Zorvane.log or checks that no file appeared. The
 * clock, the log folder and the tracing switch are shared state set through free functions, so the
 * order counts: a test that wants trace lines calls setTracing after the fixture is built. logText
 * is checked apart from the file, as a plain conversion from QString to bytes.
 */
#include "core/clock.h"
#include "core/guard.h"
#include "core/log.h"

#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>

#include <new>

using namespace testsupport;

// Lets a test column carry the enum in a QVariant and QFETCH take it out again. The macro
// specialises a Qt template, so it has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(NotAFile)

namespace {

// Day, month, hour, minute and second are all single digits, so the stamp shows a missing leading
// zero, and day 5 differs from month 3, so swapping the two shows as well. The year does not
// appear in the stamp.
const QDateTime fifthOfMarch(QDate(2026, 3, 5), QTime(9, 4, 7));
const QByteArray fifthOfMarchStamp("05.03,09:04:07 - ");

}  // namespace

class TestLog : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and each data row. A failed QCOMPARE returns from the test at
    // once, so releasing the clock here keeps a pinned time from reaching the next test.
    void cleanup() { unpinClock(); }

    void lineIsTheStampTheMessageAndCrLf_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("logging");
        QTest::addColumn<QByteArray>("text");  // what the line holds after the stamp
        QTest::newRow("a trace line")
            << QByteArray("getListData") << 1 << QByteArray("getListData");
        QTest::newRow("an empty message") << QByteArray() << 1 << QByteArray();
        // The length 7 is given explicitly: built from the literal alone, the QByteArray would
        // already end at the NUL, and the row would no longer show that the writer stops there.
        QTest::newRow("the message ends at its first NUL")
            << QByteArray("abc\0def", 7) << 1 << QByteArray("abc");
        QTest::newRow("a message with a single star passes with logging off")
            << QByteArray("*x") << 0 << QByteArray("*x");
    }

    void lineIsTheStampTheMessageAndCrLf()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, logging);
        QFETCH(QByteArray, text);
        DataDirFixture data;
        pinClock(fifthOfMarch);
        setTracing(logging != 0);
        QCOMPARE(writeLog(message), 1);
        // Five characters of date, a comma, eight of time and the three of " - " make 17.
        QCOMPARE(fifthOfMarchStamp.size(), 17);
        QCOMPARE(readBytes(data.path(QStringLiteral("Zorvane.log"))),
                 fifthOfMarchStamp + text + "\r\n");
    }

    void clockCanBePinnedAndReleased()
    {
        pinClock(fifthOfMarch);
        QCOMPARE(localNow(), fifthOfMarch);
        unpinClock();
        // The difference may have either sign. A minute of slack lets a slow machine pass, while
        // the pinned date would miss by far more on nearly any day.
        QVERIFY(qAbs(localNow().secsTo(QDateTime::currentDateTime())) < 60);
    }

    void traceLineWithLoggingOffWritesNothingAndCreatesNoFile()
    {
        DataDirFixture data;
        QCOMPARE(writeLog("getListData"), 0);
        QVERIFY(!QFileInfo::exists(data.path(QStringLiteral("Zorvane.log"))));
    }

    void exceptionNoteWithLoggingOffCreatesTheFile()
    {
        DataDirFixture data;
        pinClock(fifthOfMarch);
        // Tracing is not switched on here. The note still gets through, and its text starts with a
        // star, like the "*x" line that passes with logging off.
        writeExceptionNote("getListData");
        QCOMPARE(readBytes(data.path(QStringLiteral("Zorvane.log"))),
                 fifthOfMarchStamp + "** Exception: getListData **\r\n");
    }

    void withoutDataDirectoryNotEvenAnExceptionNoteIsWritten()
    {
        DataDirFixture data;
        setLogFolder(QString());
        setTracing(true);
        const QString before = QDir::currentPath();
        // Moves into the empty fixture folder so that a log opened by its bare name would land
        // where the emptiness check sees it. The check of "/Zorvane.log" covers the other slip, an
        // empty folder joined with a slash and the name.
        QDir::setCurrent(data.dir());
        const int traceResult = writeLog("getListData");
        const int noteResult = writeLog("** Exception: getListData **");
        // Goes back before the first QCOMPARE, since a failing one returns at once and would leave
        // the later tests in this folder. That is why both results are kept in variables.
        QDir::setCurrent(before);
        QCOMPARE(traceResult, 0);
        QCOMPARE(noteResult, 0);
        QVERIFY(QDir(data.dir()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/Zorvane.log")));
    }

    // The log follows the data folder the program opens, from the next line on.
    void linesGoToTheFolderSetLast()
    {
        DataDirFixture data;
        DataDirFixture other;
        pinClock(fifthOfMarch);
        setLogFolder(data.dir());
        // The star makes the line independent of the tracing switch, which this test leaves alone.
        QCOMPARE(writeLog("*first"), 1);
        setLogFolder(other.dir());
        QCOMPARE(writeLog("*second"), 1);
        QCOMPARE(readBytes(data.path(QStringLiteral("Zorvane.log"))),
                 fifthOfMarchStamp + "*first\r\n");
        QCOMPARE(readBytes(other.path(QStringLiteral("Zorvane.log"))),
                 fifthOfMarchStamp + "*second\r\n");
    }

    void linesAreAppendedAfterTheExistingContent()
    {
        DataDirFixture data;
        pinClock(fifthOfMarch);
        setTracing(true);
        writeBytes(data.path(QStringLiteral("Zorvane.log")), "old line\r\n");
        writeLog("one");
        writeLog("two");
        QCOMPARE(readBytes(data.path(QStringLiteral("Zorvane.log"))),
                 "old line\r\n" + fifthOfMarchStamp + "one\r\n" + fifthOfMarchStamp + "two\r\n");
    }

    void aLogThatCannotBeOpenedDropsTheLine_data()
    {
        QTest::addColumn<NotAFile>("kind");
        QTest::newRow("a folder") << NotAFile::Folder;
        // Opening a FIFO for writing normally blocks until a reader opens it, so a plain open
        // would hang the test instead of failing it.
        QTest::newRow("a FIFO, which no open may wait on") << NotAFile::Fifo;
    }

    void aLogThatCannotBeOpenedDropsTheLine()
    {
        QFETCH(NotAFile, kind);
        DataDirFixture data;
        setTracing(true);
        makeNotAFile(data.path(QStringLiteral("Zorvane.log")), kind);
        QCOMPARE(writeLog("getListData"), 0);
        // A note that passes with logging off is dropped here too: the result is 0, and no
        // exception reaches the caller.
        QCOMPARE(writeLog("** Exception: getListData **"), 0);
    }

    void logTextKeepsLatin1AndMarksTheRest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QStringLiteral("Shopping") << QByteArray("Shopping");
        QTest::newRow("Latin-1") << QStringLiteral("Caf\u00E9") << QByteArray("Caf\xE9");
        QTest::newRow("outside Latin-1") << QStringLiteral("\u20AC 5") << QByteArray("? 5");
        // U+1F600 takes two UTF-16 units in the QString but gives a single "?", so "a", the pair
        // and "b" become three bytes, not four.
        QTest::newRow("a surrogate pair is one character")
            << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
        QTest::newRow("a lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
        QTest::newRow("line breaks cannot forge a line")
            << QStringLiteral("a\r\nb") << QByteArray("a??b");
        // U+0085 would fit in one Latin-1 byte, yet it is a control character and is marked like
        // CR and LF.
        QTest::newRow("C1 control") << QStringLiteral("a\u0085b") << QByteArray("a?b");
        QTest::newRow("NUL") << QString(QChar(0)) << QByteArray("?");
    }

    void logTextKeepsLatin1AndMarksTheRest()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(logText(text), bytes);
    }

    void guardPassesTheResultOfABodyThatSucceeds()
    {
        DataDirFixture data;
        // The second callable supplies the result after a fault. The body succeeds, so 5 comes
        // back rather than -1, and no note is written.
        QCOMPARE(guarded(
                     "op", [] { return 5; }, [] { return -1; }),
                 5);
        QVERIFY(!QFileInfo::exists(data.path(QStringLiteral("Zorvane.log"))));
    }

    void guardWritesTheNoteAndGivesTheStateReachedAtTheFault_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("out of memory") << 0;
        QTest::newRow("no text held") << 1;
        QTest::newRow("any other exception") << 2;
    }

    void guardWritesTheNoteAndGivesTheStateReachedAtTheFault()
    {
        QFETCH(int, fault);
        DataDirFixture data;
        pinClock(fifthOfMarch);
        int reached = 0;
        const int result = guarded(
            "getListData",
            [&]() -> int {
                // Set before the throw and captured by reference: the fallback runs after the
                // fault and so reads 3. Had it been evaluated up front, the result would be 0.
                reached = 3;
                if (fault == 0)
                    throw std::bad_alloc();
                if (fault == 1)
                    throw NoTextHeld();
                // An int has no std::exception base, so this row passes only if the guard catches
                // every type.
                throw 42;
            },
            [&] { return reached; });
        QCOMPARE(result, 3);
        QCOMPARE(readBytes(data.path(QStringLiteral("Zorvane.log"))),
                 fifthOfMarchStamp + "** Exception: getListData **\r\n");
    }

    void guardWithoutResultCatchesToo()
    {
        DataDirFixture data;
        pinClock(fifthOfMarch);
        bool after = false;
        // Without a fallback there is nothing to return: the exception ends inside guarded, the
        // call returns normally, and the checks below get to run.
        guarded("removeString", [&] {
            throw std::bad_alloc();
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(readBytes(data.path(QStringLiteral("Zorvane.log"))),
                 fifthOfMarchStamp + "** Exception: removeString **\r\n");
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestLog)
#include "tst_log.moc"
