/*
 * Tests the file writers and the checks behind them on real files: atomic saves, appended lines,
 * exclusive creation and the refusal of what is not a regular file. Writes are made to fail in two
 * ways: FailingDevice is handed straight to writeAll, while FileSizeLimit makes real files run out
 * of room for the span of a block. After a failure the tests look past the returned value at the
 * old bytes or the folder's listing, because a half-written or stray file would be damage too.
 * Tests that touch the disk build their own QTemporaryDir, so no order between them matters.
 */
#include "core/fileio.h"

#include "support/filesizelimit.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <csignal>
#include <sys/resource.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

// QTest::addColumn accepts only types known to the meta-type system, and
// onlyRegularFilesAreOpened_data has a column of this enum. The macro has to stand at global
// scope, outside the namespace below.
Q_DECLARE_METATYPE(NotAFile)

namespace {

// A device that takes `capacity` bytes, at most `chunk` per call, and then fails.
class FailingDevice : public QIODevice {
public:
    FailingDevice(qint64 capacity, qint64 chunk) : capacity_(capacity), chunk_(chunk)
    {
        // QIODevice::write refuses a device that is not open without ever reaching writeData, so
        // the device opens itself.
        open(QIODevice::WriteOnly);
    }
    QByteArray received;

protected:
    // Pure virtual in QIODevice, so it needs a body, though the device is opened for writing only.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Counts what earlier calls took, so the failure comes only once the capacity is used up.
        // With capacity 5 and 16 bytes to write, the first call takes 5 and the second finds no
        // room and returns -1. With capacity 100 and chunk 3, the same 16 bytes need six calls:
        // five of 3 and one of 1.
        const qint64 room = capacity_ - received.size();
        if (room <= 0)
            return -1;
        const qint64 n = std::min({size, room, chunk_});
        received.append(data, n);
        return n;
    }

private:
    qint64 capacity_;
    qint64 chunk_;
};

// Hidden entries are included because the temporaries of copies begin with a dot, and System ones
// because a FIFO is not listed otherwise. Without these flags a leftover could go unnoticed.
QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// Holds no byte-order mark, so the expected contents below spell the mark out where one belongs.
const QByteArray lineX = utf16(QStringLiteral("x\r\n"));

}  // namespace

class TestFileIo : public QObject {
    Q_OBJECT

private slots:
    void writeAllReportsAShortWrite_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<qint64>("chunk");
        QTest::addColumn<bool>("written");
        QTest::newRow("device fails at once") << qint64(0) << qint64(100) << false;
        QTest::newRow("device fails after 5 bytes") << qint64(5) << qint64(100) << false;
        // The test writes 16 bytes, so 15 here and 16 in the last row stand on either side of the
        // limit.
        QTest::newRow("device fails one byte short") << qint64(15) << qint64(100) << false;
        QTest::newRow("device takes 3 bytes a call") << qint64(100) << qint64(3) << true;
        QTest::newRow("device takes exactly all") << qint64(16) << qint64(100) << true;
    }

    void writeAllReportsAShortWrite()
    {
        QFETCH(qint64, capacity);
        QFETCH(qint64, chunk);
        QFETCH(bool, written);
        const QByteArray bytes("0123456789abcdef");
        FailingDevice device(capacity, chunk);
        QCOMPARE(writeAll(device, bytes), written);
        // left() gives the whole array when capacity exceeds 16. The comparison shows that short
        // writes resume at the right byte, with none skipped or sent twice.
        QCOMPARE(device.received, bytes.left(capacity));
    }

    void atomicSaveCreatesAndReplacesAndLeavesNoTemporaryFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("proj.dat"));
        QVERIFY(saveFileAtomically(path, "first"));
        QCOMPARE(readBytes(path), QByteArray("first"));
        QVERIFY(saveFileAtomically(path, "second, longer"));
        QCOMPARE(readBytes(path), QByteArray("second, longer"));
        // Empty content is a valid save: it replaces the file with an empty one and does not count
        // as a failure.
        QVERIFY(saveFileAtomically(path, QByteArray()));
        QCOMPARE(readBytes(path), QByteArray());
        QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("proj.dat")});
    }

    void atomicSaveThatCannotCompleteLeavesTheOldFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("proj.dat"));
        const QByteArray old(300, 'o');
        writeBytes(path, old);
        // Starts as the opposite of the expected result, so the check cannot pass on the initial
        // value.
        bool saved = true;
        {
            // The limit lasts only to the end of this block, so the checks after it run without
            // it. The new content is 64 KiB against 100 bytes of room, and its letter differs from
            // the old one, so any mixture would show.
            const FileSizeLimit limit(100);
            saved = saveFileAtomically(path, QByteArray(64 * 1024, 'n'));
        }
        QVERIFY(!saved);
        QCOMPARE(readBytes(path), old);
        QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("proj.dat")});
    }

    void temporaryNamesAreToldByTheirExactPattern_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("isSaveTemporary");
        QTest::addColumn<bool>("isCopyTemporary");
        // The accepted form is the target's name, a dot and exactly six ASCII letters of either
        // case. Most of the refused rows below break just one part of that.
        QTest::newRow("table's") << "proj.dat.AbCdEf"
                                 << "proj.dat" << true << false;
        QTest::newRow("list's, small letters") << "Home.txt.qwerty"
                                               << "Home.txt" << true << false;
        QTest::newRow("a digit") << "proj.dat.AbCdE1"
                                 << "proj.dat" << false << false;
        QTest::newRow("five letters") << "proj.dat.AbCdE"
                                      << "proj.dat" << false << false;
        QTest::newRow("seven letters") << "proj.dat.AbCdEfG"
                                       << "proj.dat" << false << false;
        QTest::newRow("not a dot") << "proj.dat-AbCdEf"
                                   << "proj.dat" << false << false;
        QTest::newRow("another case") << "Proj.dat.AbCdEf"
                                      << "proj.dat" << false << false;
        // The first of the six is a letter in Unicode but not in ASCII, so a check by
        // QChar::isLetter would let it through.
        QTest::newRow("not ASCII") << u"proj.dat.\u00c4bCdEf"_s << "proj.dat" << false << false;
        QTest::newRow("the file itself") << "proj.dat"
                                         << "proj.dat" << false << false;
        // The rest fits the pattern, but an empty target must match nothing; otherwise any dot
        // file with six letters would count as a leftover save.
        QTest::newRow("no target") << ".AbCdEf"
                                   << "" << false << false;
        // A copy's temporary does not carry the target's name, so it is told by its fixed prefix
        // and six letters alone.
        QTest::newRow("a copy's") << ".zorvane-copy-xYzAbC"
                                  << "proj.dat" << false << true;
        QTest::newRow("a copy's with a digit") << ".zorvane-copy-AbC123"
                                               << "proj.dat" << false << false;
        QTest::newRow("no dot before copy") << "zorvane-copy-xYzAbC"
                                            << "" << false << false;
    }

    void temporaryNamesAreToldByTheirExactPattern()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(bool, isSaveTemporary);
        QFETCH(bool, isCopyTemporary);
        QCOMPARE(isSaveTemporaryName(name, target), isSaveTemporary);
        QCOMPARE(isCopyTemporaryName(name), isCopyTemporary);
    }

    // The patterns against the names Qt really makes. QSaveFile writes into an
    // unnamed file where the file system allows and names it only for the
    // moment before the rename (elsewhere the whole time), by the same name
    // generator as QTemporaryFile given the file's own name as its template.
    void temporaryNamesAreTheOnesTheSavesMake()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Home.txt"));
        // The letters are random, so several names are drawn; one could fit the pattern by luck.
        // Each file is removed when its object goes out of scope at the end of the round.
        for (int round = 0; round < 20; ++round) {
            QTemporaryFile file(target);
            QVERIFY(file.open());
            // Asked for only after open(), since QTemporaryFile has no file name before that.
            const QString name = QFileInfo(file.fileName()).fileName();
            QVERIFY2(isSaveTemporaryName(name, u"Home.txt"), qPrintable(name));
        }
        writeBytes(target, "x");
        // The file serves as both source and target, which is enough to get a real copy name. The
        // copy goes away with the temporary folder.
        const QString copy = copyToTemporaryBeside(target, target);
        QVERIFY(isCopyTemporaryName(QFileInfo(copy).fileName()));
    }

    void atomicSaveIntoAMissingFolderFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/proj.dat"));
        QVERIFY(!saveFileAtomically(path, "bytes"));
        // The save must not create the folder on its way to failing.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!saveFileAtomically(QString(), "bytes"));
    }

    void appendedLineIsAlwaysWholeAndReadable_data()
    {
        QTest::addColumn<QByteArray>("before");  // "absent": no file
        QTest::addColumn<QByteArray>("after");
        const QByteArray bom("\xFF\xFE", 2);
        const QByteArray crLf = utf16(QStringLiteral("\r\n"));
        const QByteArray a = utf16(QStringLiteral("a"));
        QTest::newRow("absent file gets the byte-order mark")
            << QByteArray("absent") << bom + lineX;
        QTest::newRow("empty file gets the byte-order mark") << QByteArray() << bom + lineX;
        // Two bytes long like the last row, but here they are the mark, so no CR LF is put between
        // it and the new line.
        QTest::newRow("byte-order mark only") << bom << bom + lineX;
        QTest::newRow("ends in CR LF") << bom + a + crLf << bom + a + crLf + lineX;
        // Without the added CR LF the new line would run on from "a" and the two would read as
        // one.
        QTest::newRow("last line without CR LF") << bom + a << bom + a + crLf + lineX;
        // left(3) keeps the CR and the low byte of the LF, so the file has 7 bytes. One zero byte
        // completes the LF and brings it to 8, and the 6 bytes of the new line follow on an even
        // offset.
        QTest::newRow("torn inside the LF code unit")
            << bom + a + crLf.left(3) << bom + a + crLf + lineX;
        // The lone "b" byte gets a zero high byte and becomes a whole character, then its line is
        // ended. Appending straight after it would shift every later code unit by one byte.
        QTest::newRow("torn inside a code unit")
            << bom + a + crLf + "b" << bom + a + crLf + utf16(QStringLiteral("b")) + crLf + lineX;
        // A file that already has content gets no mark, as one in the middle of the text would be
        // wrong; its open line is just ended.
        QTest::newRow("two bytes that are no byte-order mark") << a << a + crLf + lineX;
    }

    void appendedLineIsAlwaysWholeAndReadable()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Home_History.txt"));
        if (before != "absent")
            writeBytes(path, before);
        QVERIFY(appendUtf16Line(path, lineX, AppendOpen::CreateIfMissing, true));
        QCOMPARE(readBytes(path), after);
    }

    void appendingToAMissingFileCanBeRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Home_History.txt"));
        // ExistingOnly has to fail without leaving an empty file behind, which the next check
        // confirms.
        QVERIFY(!appendUtf16Line(path, lineX, AppendOpen::ExistingOnly, true));
        QVERIFY(!QFileInfo::exists(path));
        // With false as the last argument a newly made file starts directly with the line, without
        // the byte-order mark.
        QVERIFY(appendUtf16Line(path, lineX, AppendOpen::CreateIfMissing, false));
        QCOMPARE(readBytes(path), lineX);
    }

    void appendBytesCreatesThenAppends()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Zorvane.log"));
        QVERIFY(appendBytes(path, "one\r\n"));
        QVERIFY(appendBytes(path, "two\r\n"));
        QCOMPARE(readBytes(path), QByteArray("one\r\ntwo\r\n"));
        // A missing file is created, but a missing folder is not.
        QVERIFY(!appendBytes(dir.filePath(QStringLiteral("missing/Zorvane.log")), "x"));
    }

    void newFileIsNeverAnExistingOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Shopping.txt"));
        QVERIFY(createNewFile(path, "\xFF\xFE"));
        QCOMPARE(readBytes(path), QByteArray("\xFF\xFE"));
        writeBytes(path, "kept");
        // An existing file makes the call fail and keeps its bytes, so a new project's file cannot
        // wipe out a list of the same name.
        QVERIFY(!createNewFile(path, "\xFF\xFE"));
        QCOMPARE(readBytes(path), QByteArray("kept"));
        QVERIFY(!createNewFile(dir.filePath(QStringLiteral("missing/Shopping.txt")), "x"));
    }

    void newFileThatCannotBeWrittenIsRemoved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Shopping.txt"));
        bool created = true;
        {
            const FileSizeLimit limit(100);
            created = createNewFile(path, QByteArray(64 * 1024, 'x'));
        }
        QVERIFY(!created);
        // A cut-off file left here would also block a second try, since createNewFile refuses a
        // path that exists.
        QVERIFY(!QFileInfo::exists(path));
    }

    void onlyRegularFilesAreOpened_data()
    {
        QTest::addColumn<NotAFile>("kind");
        // Carried as int, so FileProblem needs no meta-type declaration of its own.
        QTest::addColumn<int>("problem");
        QTest::newRow("FIFO") << NotAFile::Fifo << int(FileProblem::NotRegularFile);
        QTest::newRow("folder") << NotAFile::Folder << int(FileProblem::Folder);
    }

    void onlyRegularFilesAreOpened()
    {
        QFETCH(NotAFile, kind);
        QFETCH(int, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Home_History.txt"));
        makeNotAFile(path, kind);
        // Reading, both and appending are tried because a plain open of a FIFO for reading or for
        // writing alone waits for the other end. The refusal has to come without that wait, or the
        // test would hang.
        const QIODevice::OpenMode modes[] = {QIODevice::ReadOnly, QIODevice::ReadWrite,
                                             QIODevice::WriteOnly | QIODevice::Append};
        for (const QIODevice::OpenMode mode : modes) {
            QFile file(path);
            QCOMPARE(int(openRegularFile(file, mode)), problem);
            QVERIFY(!file.isOpen());
        }
        QVERIFY(!appendUtf16Line(path, lineX, AppendOpen::CreateIfMissing, true));
        QVERIFY(!appendUtf16Line(path, lineX, AppendOpen::ExistingOnly, true));
        QVERIFY(!appendBytes(path, "x"));
        QVERIFY(copyToTemporaryBeside(path, dir.filePath(QStringLiteral("copy"))).isEmpty());
        // The refused calls must have left neither a temporary nor a copy, and the entry itself
        // must still be there.
        QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("Home_History.txt")});
    }

    void regularFileOpensAsAskedAndAMissingOneOnlyWhenCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("proj.dat"));
        QFile missing(path);
        QCOMPARE(openRegularFile(missing, QIODevice::ReadOnly), FileProblem::Missing);
        // ReadWrite alone would create the file; ExistingOnly is what keeps it missing.
        QCOMPARE(openRegularFile(missing, QIODevice::ReadWrite | QIODevice::ExistingOnly),
                 FileProblem::Missing);
        QVERIFY(!QFileInfo::exists(path));

        QFile created(path);
        QCOMPARE(openRegularFile(created, QIODevice::WriteOnly | QIODevice::Append),
                 FileProblem::None);
        QCOMPARE(created.write("abc"), 3);
        // Closing flushes QFile's buffer, so the second QFile below finds the three bytes on disk.
        created.close();

        QFile read(path);
        QCOMPARE(openRegularFile(read, QIODevice::ReadOnly), FileProblem::None);
        QCOMPARE(readRest(read), std::optional<QByteArray>("abc"));
    }

    void failedAppendLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<bool>("utf16");
        QTest::newRow("history line") << true;
        QTest::newRow("log line") << false;
    }

    void failedAppendLeavesTheFileAsItWas()
    {
        QFETCH(bool, utf16);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Home_History.txt"));
        const QByteArray old = utf16File({QStringLiteral("a"), QStringLiteral("b")});
        writeBytes(path, old);
        // 202 code units make 404 bytes, far more than the 7 the limit below leaves. As 7 is odd,
        // a piece left behind would also end inside a code unit.
        const QByteArray line =
            utf16LeBytes(QString(200, QLatin1Char('x')) + QStringLiteral("\r\n"));
        bool appended = true;
        {
            // Room for a few bytes of the line: the write is cut short, then fails.
            const FileSizeLimit limit(rlim_t(old.size() + 7));
            appended = utf16 ? appendUtf16Line(path, line, AppendOpen::ExistingOnly, true)
                             : appendBytes(path, line);
        }
        QVERIFY(!appended);
        QCOMPARE(readBytes(path), old);
    }

    void utf16LeBytesAreLowByteFirst()
    {
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end. The euro sign, U+20AC, shows the order: AC comes before 20.
        QCOMPARE(utf16LeBytes(u"A\u00E9\u20AC"), QByteArray("A\0\xE9\0\xAC\x20", 6));
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestFileIo)
#include "tst_fileio.moc"
