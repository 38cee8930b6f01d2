/*
 * Tests the file layer against real files: saves that replace a file in one step, appends of
 * UTF-16 lines and raw bytes, creation of new files, opening of regular files only, and the
 * cleanup after a failed write. A typical test brings a folder into a known state, makes a call,
 * then compares the bytes and often the whole folder listing, so that a leftover temporary file
 * shows up too. Failures are provoked by a device with limited room, a file size limit, links,
 * FIFOs, folders and missing parents. Tests that touch the disk make their own QTemporaryDir, so
 * they do not depend on each other's files.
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
#include <sys/stat.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

// QTest carries column values through the meta-type system, so the type is declared to it here, at
// global scope and ahead of its use in addColumn and QFETCH.
Q_DECLARE_METATYPE(NotAFile)

namespace {

// A device that takes `capacity` bytes, at most `chunk` per call, and then fails.
class FailingDevice : public QIODevice {
public:
    // Opens itself, because QIODevice::write() refuses a device that is not open and would not
    // reach writeData().
    FailingDevice(qint64 capacity, qint64 chunk) : capacity_(capacity), chunk_(chunk)
    {
        open(QIODevice::WriteOnly);
    }
    // The bytes accepted so far. Its size also serves as the fill level from which writeData()
    // works out the room left.
    QByteArray received;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // With capacity 5 and chunk 100, a write of 16 bytes is first answered with min(16, 5,
        // 100) = 5, a short write and not yet an error; the next call finds no room and gets -1. A
        // caller must therefore go on after a short count to learn whether the device failed.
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

// Lists names, not paths. Hidden is needed to see copy temporaries, which begin with a dot, and
// System to see FIFOs and links that lead to nothing; without them the checks for leftovers and
// for a dangling link would miss entries.
QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// One encoded line without a byte-order mark: three code units, 6 bytes. Tests that expect a mark
// put it in front themselves.
const QByteArray lineX = utf16(QStringLiteral("x\r\n"));

// Masks off the file type and keeps the permission, set-id and sticky bits. If stat() fails, the
// result has bits outside 07777 and so equals no real mode.
mode_t modeOf(const QString &path)
{
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                     : mode_t(-1);
}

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
        // The payload in the test is 16 bytes long, so capacities 15 and 16 sit on either side of
        // the border between failure and success.
        QTest::newRow("device fails one byte short") << qint64(15) << qint64(100) << false;
        // Success has to be put together from six calls here, five of 3 bytes and one of the last
        // byte.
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
        // left() gives all 16 bytes when the capacity is larger, so one comparison covers both
        // outcomes: what arrived is the beginning of the payload, in order, with nothing repeated
        // or skipped after a short write.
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
        // Empty content is a valid save: it leaves an empty file, neither refusing nor keeping the
        // old bytes.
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
        // Starts as the opposite of what is expected, so the check below rests on the value the
        // call returns.
        bool saved = true;
        {
            // The new content of 64 KiB cannot fit under 100 bytes, so the save fails while
            // writing. The old file is written before the limit is set, as its 300 bytes would
            // exceed it too, and the block ends before the checks so that they run without the
            // limit.
            const FileSizeLimit limit(100);
            saved = saveFileAtomically(path, QByteArray(64 * 1024, 'n'));
        }
        QVERIFY(!saved);
        QCOMPARE(readBytes(path), old);
        QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("proj.dat")});
    }

    // A save's temporary name is the target's name, a dot and six ASCII letters of either case. A
    // copy's is .zorvane-copy- and six such letters, whatever the target. The rows change one part
    // at a time, since a pattern that is too loose would claim a user's file as a temporary.
    void temporaryNamesAreToldByTheirExactPattern_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("isSaveTemporary");
        QTest::addColumn<bool>("isCopyTemporary");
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
        // U+00C4 is a letter to Unicode, so a check by QChar::isLetter() would accept this name.
        QTest::newRow("not ASCII") << u"proj.dat.\u00c4bCdEf"_s << "proj.dat" << false << false;
        QTest::newRow("the file itself") << "proj.dat"
                                         << "proj.dat" << false << false;
        // An empty target followed by a dot and six letters would fit the pattern literally; it
        // has to be ruled out on its own.
        QTest::newRow("no target") << ".AbCdEf"
                                   << "" << false << false;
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
        // Both predicates are asked about each name, so a row also shows that one kind is not
        // mistaken for the other.
        QCOMPARE(isSaveTemporaryName(name, target), isSaveTemporary);
        QCOMPARE(isCopyTemporaryName(name), isCopyTemporary);
    }

    // The patterns against the names the saves really make. A save writes into
    // an unnamed file where the file system allows (nothing is there to see
    // while it writes) and names it only for the rename, which the I/O-error
    // suite sees; elsewhere it is named the whole time.
    void temporaryNamesAreTheOnesTheSavesMake()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Home.txt"));
        writeBytes(target, "x");
        // The suffix can differ from save to save; repeating makes it likelier that a name outside
        // the pattern turns up.
        for (int round = 0; round < 20; ++round) {
            QStringList whileWriting;
            QVERIFY(saveFileAtomicallyFrom(target, [&](QIODevice &file) {
                // The listing is taken inside the callback, the moment when the save is under way
                // and a named temporary file would exist. After the call it would be gone.
                whileWriting = entriesOf(dir.path());
                return writeAll(file, "y");
            }));
            // What remains besides the target can only be the save's own file. The list may be
            // empty, and then the loop checks nothing.
            whileWriting.removeOne(QStringLiteral("Home.txt"));
            for (const QString &name : whileWriting)
                QVERIFY2(isSaveTemporaryName(name, u"Home.txt"), qPrintable(name));
        }
        // The result is a full path, while the predicate expects a bare name, hence fileName()
        // below.
        const QString copy = copyToTemporaryBeside(target, target);
        QVERIFY(isCopyTemporaryName(QFileInfo(copy).fileName()));
    }

    // The new content gets the permissions of the file it replaces; a new file
    // the ones the process gives new files.
    void atomicSaveKeepsThePermissionsOfTheFileItReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("proj.dat"));
        writeBytes(path, "old");
        // 0640 differs both from 0600, usual for temporary files, and from 0644, which a umask of
        // 022 gives new files, so neither can pass for permissions that were kept.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QVERIFY(saveFileAtomically(path, "new"));
        QCOMPARE(modeOf(path), mode_t(0640));

        const QString made = dir.filePath(QStringLiteral("Home.txt"));
        QVERIFY(saveFileAtomically(made, "new"));
        // An ordinary new file serves as the yardstick, which keeps the test independent of the
        // umask it runs under.
        writeBytes(dir.filePath(QStringLiteral("plain")), "x");
        QCOMPARE(modeOf(made), modeOf(dir.filePath(QStringLiteral("plain"))));
    }

    // What a link in a data file's place would do if it were followed: the
    // save, the appends and an open to read or write reach a file outside.
    // None of them does, whether the link leads to a file or to nothing yet.
    void nothingIsWrittenOrReadThroughALinkInTheFilesPlace_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("dangling");
        // These texts are more than labels: the test picks its branch by them, comparing whole
        // texts, the beginning "append" and the ending "create". A changed text here needs the
        // same change there, or the row ends up in another branch.
        for (const char *call : {"save", "append to an existing file", "append that may create",
                                 "open to read", "open to write"}) {
            QTest::addRow("%s, link to a file", call) << QString::fromLatin1(call) << false;
            QTest::addRow("%s, link to nothing", call) << QString::fromLatin1(call) << true;
        }
    }

    void nothingIsWrittenOrReadThroughALinkInTheFilesPlace()
    {
        QFETCH(QString, call);
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("outside.txt"));
        const QByteArray outsideBytes = utf16File({QStringLiteral("not Zorvane's")});
        // For a dangling link the outside file is simply not made, and the link below points to a
        // name that does not exist.
        if (!dangling)
            writeBytes(outside, outsideBytes);
        const QString path = dir.filePath(QStringLiteral("Home_History.txt"));
        QVERIFY(QFile::link(outside, path));

        bool done = true;
        if (call == u"save") {
            // Called without a FinalLink argument, so this also pins down that a save refuses a
            // link by default.
            done = saveFileAtomically(path, "new");
        } else if (call.startsWith(u"append")) {
            done = appendUtf16Line(path, lineX,
                                   call.endsWith(u"create") ? AppendOpen::CreateIfMissing
                                                            : AppendOpen::ExistingOnly,
                                   true);
        } else {
            QFile file(path);
            const QIODevice::OpenMode mode =
                call == u"open to read" ? QIODevice::ReadOnly : QIODevice::ReadWrite;
            // The answer is NotRegularFile even for a dangling link, not Missing: what is judged
            // is the link in the file's place and not where it leads.
            QCOMPARE(openRegularFile(file, mode, FinalLink::Refuse), FileProblem::NotRegularFile);
            done = file.isOpen();
        }
        QVERIFY(!done);
        // The link itself must survive too; a rename over it would leave the outside file alone
        // but put a regular file in its place.
        QVERIFY(QFileInfo(path).isSymLink());
        // An ordinary open that may create would make the missing target through the link, so its
        // absence has to be checked as well as the content of an existing one.
        if (dangling)
            QVERIFY(!QFileInfo::exists(outside));
        else
            QCOMPARE(readBytes(outside), outsideBytes);
        QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("Home_History.txt")});
    }

    // The settings store may be a link among the user's own files: asked to,
    // a save replaces the file it leads to, and the link stays.
    void atomicSaveFollowsALinkWhereAskedTo()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("Zorvane.conf"));
        writeBytes(target, "old");
        const QString path = dir.filePath(QStringLiteral("Zorvane.conf"));
        QVERIFY(QFile::link(target, path));
        QVERIFY(saveFileAtomically(path, "new", FinalLink::Follow));
        QCOMPARE(readBytes(target), QByteArray("new"));
        QVERIFY(QFileInfo(path).isSymLink());
        // Both folders are listed, since a temporary file could have been left beside the link or
        // beside its target.
        QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("Zorvane.conf")});
        QCOMPARE(entriesOf(elsewhere.path()), QStringList {QStringLiteral("Zorvane.conf")});
    }

    // The data folder itself may be a link: only the file's own place is not followed.
    void aLinkAmongTheFoldersAboveIsFollowed()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString folder = dir.filePath(QStringLiteral("Zorvane"));
        QVERIFY(QFile::link(elsewhere.path(), folder));
        QVERIFY(saveFileAtomically(folder + QStringLiteral("/Home.txt"), "list"));
        QVERIFY(appendUtf16Line(folder + QStringLiteral("/Home_History.txt"), lineX,
                                AppendOpen::CreateIfMissing, true));
        QFile file(folder + QStringLiteral("/Home.txt"));
        QCOMPARE(openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse), FileProblem::None);
        // Read by the real folder's path and not through the link, which shows where the bytes
        // ended up.
        QCOMPARE(readBytes(elsewhere.filePath(QStringLiteral("Home.txt"))), QByteArray("list"));
        QCOMPARE(readBytes(elsewhere.filePath(QStringLiteral("Home_History.txt"))),
                 QByteArray("\xFF\xFE", 2) + lineX);
    }

    void atomicSaveIntoAMissingFolderFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/proj.dat"));
        QVERIFY(!saveFileAtomically(path, "bytes"));
        // A save does not create missing parent folders. An empty path is refused in the same way.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!saveFileAtomically(QString(), "bytes"));
    }

    // Each row gives the file's bytes before and after one append of lineX. The append first
    // repairs the end of the file, completing a torn code unit and then a missing CR LF, so that
    // the new line starts on an even offset and on a line of its own.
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
        QTest::newRow("byte-order mark only") << bom << bom + lineX;
        QTest::newRow("ends in CR LF") << bom + a + crLf << bom + a + crLf + lineX;
        QTest::newRow("last line without CR LF") << bom + a << bom + a + crLf + lineX;
        // left(3) keeps 0D 00 0A, so the file has 7 bytes. One zero byte completes the LF, and as
        // the line then ends properly no second CR LF is added.
        QTest::newRow("torn inside the LF code unit")
            << bom + a + crLf.left(3) << bom + a + crLf + lineX;
        // The lone byte 62 is completed by 00 to the letter b. That line still has no end, so CR
        // LF goes in before the new line.
        QTest::newRow("torn inside a code unit")
            << bom + a + crLf + "b" << bom + a + crLf + utf16(QStringLiteral("b")) + crLf + lineX;
        // The mark is written only at the start of an empty or new file. Existing content without
        // one is kept as it is, and just its line is ended.
        QTest::newRow("two bytes that are no byte-order mark") << a << a + crLf + lineX;
    }

    void appendedLineIsAlwaysWholeAndReadable()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Home_History.txt"));
        // The word "absent" is a marker in the table and is not written; empty bytes could not
        // serve, as they mean an existing empty file.
        if (before != "absent")
            writeBytes(path, before);
        QVERIFY(appendUtf16Line(path, lineX, AppendOpen::CreateIfMissing, true));
        QCOMPARE(readBytes(path), after);
    }

    void appendingToAMissingFileCanBeRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Home_History.txt"));
        QVERIFY(!appendUtf16Line(path, lineX, AppendOpen::ExistingOnly, true));
        QVERIFY(!QFileInfo::exists(path));
        // The last argument decides whether a new file begins with the byte-order mark: with false
        // the file holds the 6 bytes of lineX alone.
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
        // The file may be created on demand, but not the folder it lies in.
        QVERIFY(!appendBytes(dir.filePath(QStringLiteral("missing/Zorvane.log")), "x"));
    }

    void newFileIsNeverAnExistingOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Shopping.txt"));
        QVERIFY(createNewFile(path, "\xFF\xFE"));
        QCOMPARE(readBytes(path), QByteArray("\xFF\xFE"));
        // Other content than createNewFile() would write, so that an overwrite could not go
        // unnoticed.
        writeBytes(path, "kept");
        QVERIFY(!createNewFile(path, "\xFF\xFE"));
        QCOMPARE(readBytes(path), QByteArray("kept"));
        QVERIFY(!createNewFile(dir.filePath(QStringLiteral("missing/Shopping.txt")), "x"));
    }

    // The file exists before its content is written, so a failed write has to remove it again.
    // Left behind, it would make the next attempt under the same name fail, as an existing file is
    // refused.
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
        QVERIFY(!QFileInfo::exists(path));
    }

    void onlyRegularFilesAreOpened_data()
    {
        QTest::addColumn<NotAFile>("kind");
        // Held as int, which QTest can store and print without a meta-type declaration for
        // FileProblem.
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
        // The system treats these modes differently: a folder can be opened for reading but not
        // for writing, and a FIFO without a partner can block a plain open for reading or for
        // writing only. The reported problem must be the same for all three, and the call must
        // return.
        const QIODevice::OpenMode modes[] = {QIODevice::ReadOnly, QIODevice::ReadWrite,
                                             QIODevice::WriteOnly | QIODevice::Append};
        for (const QIODevice::OpenMode mode : modes) {
            QFile file(path);
            QCOMPARE(int(openRegularFile(file, mode)), problem);
            QVERIFY(!file.isOpen());
        }
        // The calls built for appending and copying have to refuse as well, each in its own way:
        // false from the appends, an empty path from the copy. The listing afterwards shows that
        // no copy or temporary file was begun.
        QVERIFY(!appendUtf16Line(path, lineX, AppendOpen::CreateIfMissing, true));
        QVERIFY(!appendUtf16Line(path, lineX, AppendOpen::ExistingOnly, true));
        QVERIFY(!appendBytes(path, "x"));
        QVERIFY(copyToTemporaryBeside(path, dir.filePath(QStringLiteral("copy"))).isEmpty());
        QCOMPARE(entriesOf(dir.path()), QStringList {QStringLiteral("Home_History.txt")});
    }

    void regularFileOpensAsAskedAndAMissingOneOnlyWhenCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("proj.dat"));
        QFile missing(path);
        QCOMPARE(openRegularFile(missing, QIODevice::ReadOnly), FileProblem::Missing);
        // ReadWrite alone would let QFile create the file; ExistingOnly turns that into Missing.
        // The check below confirms that neither attempt made one.
        QCOMPARE(openRegularFile(missing, QIODevice::ReadWrite | QIODevice::ExistingOnly),
                 FileProblem::Missing);
        QVERIFY(!QFileInfo::exists(path));

        QFile created(path);
        QCOMPARE(openRegularFile(created, QIODevice::WriteOnly | QIODevice::Append),
                 FileProblem::None);
        QCOMPARE(created.write("abc"), 3);
        // Closing hands over whatever QFile still buffers, before a second QFile reads the same
        // path.
        created.close();

        QFile read(path);
        QCOMPARE(openRegularFile(read, QIODevice::ReadOnly), FileProblem::None);
        // The optional separates a read that failed from one that found nothing, so the comparison
        // demands both success and the content.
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
        // 202 code units, 404 bytes. Only 7 of them fit under the limit below, three and a half
        // code units, so a file that was not cut back would end in a torn character.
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

    void failedFirstLineLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Home_History.txt"));
        bool appended = true;
        {
            // Room for the 2-byte mark and 5 of the line's 400 bytes. Cutting back to the old
            // length would leave an empty file here; as the append made the file, it has to remove
            // it.
            const FileSizeLimit limit(7);
            appended = appendUtf16Line(path, utf16LeBytes(QString(200, QLatin1Char('x'))),
                                       AppendOpen::CreateIfMissing, true);
        }
        QVERIFY(!appended);
        QCOMPARE(entriesOf(dir.path()), QStringList());
    }

    // A write that replaced a write-back's closing U+0000 and went on is
    // taken off again, the U+0000 given back.
    void cutBackGivesBackTheZeroBytesAWriteReplaced_data()
    {
        QTest::addColumn<qint64>("written");  // bytes the failed write got out
        QTest::newRow("none") << qint64(0);
        QTest::newRow("one of the zero bytes") << qint64(1);
        QTest::newRow("both zero bytes") << qint64(2);
        // Nine bytes from the start of the zero bytes reach 7 past the old end, so the file must
        // be shortened as well as given its zeros back. With 1 or 2 the length has not changed and
        // shortening alone would repair nothing.
        QTest::newRow("past the old end") << qint64(9);
    }

    void cutBackGivesBackTheZeroBytesAWriteReplaced()
    {
        QFETCH(qint64, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Home.txt"));
        const QByteArray old = utf16File({QStringLiteral("a")}) + QByteArray(2, '\0');
        writeBytes(path, old);
        QFile file(path);
        // Unbuffered, because the cut works on the raw handle: bytes still waiting in QFile could
        // otherwise be written after it and undo the repair.
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        // The offset of the closing U+0000, two bytes before the end, where the simulated write
        // begins.
        const qint64 from = old.size() - 2;
        QVERIFY(file.seek(from));
        // Stands in for the part of a failed write that got out. With 0 the array is empty and the
        // file stays untouched.
        QCOMPARE(file.write(QByteArray(written, 'x')), written);
        QVERIFY(cutBackAfterFailedWrite(file.handle(), from, old.size()));
        file.close();
        QCOMPARE(readBytes(path), old);
    }

    void utf16LeBytesAreLowByteFirst()
    {
        // U+20AC becomes AC 20, low byte first. The explicit length 6 is needed because the
        // expected bytes contain zeros, at the first of which a plain literal would end.
        QCOMPARE(utf16LeBytes(u"A\u00E9\u20AC"), QByteArray("A\0\xE9\0\xAC\x20", 6));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included after it, at
// the end.
ZORVANE_TEST_MAIN_GUILESS(TestFileIo)
#include "tst_fileio.moc"
