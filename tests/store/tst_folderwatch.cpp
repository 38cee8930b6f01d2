#include "core/fileio.h"
#include "store/folderwatch.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace testsupport;

// What the watch of the data folder reports: every change another program
// makes to a data file, however it makes it, and nothing of the temporary
// files that come and go meanwhile.
class TestFolderWatch : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<FolderWatch> watch;
    std::unique_ptr<QSignalSpy> reports;

    QString path(const QString &name) const { return folder->filePath(name); }

    // Replaces a file as a sync engine does: a temporary file renamed over it.
    void replaceByRename(const QString &name, const QByteArray &bytes,
                         const QString &temporary = QStringLiteral(".syncthing.x.tmp"))
    {
        writeBytes(path(temporary), bytes);
        QVERIFY(QFile::exists(path(temporary)));
        QVERIFY(::rename(QFile::encodeName(path(temporary)).constData(),
                         QFile::encodeName(path(name)).constData()) == 0);
    }

    void appendInPlace(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The names of the next report; fails when none comes.
    QStringList nextReport()
    {
        if (reports->isEmpty() && !reports->wait(3000))
            return {QStringLiteral("(no report)")};
        return reports->takeFirst().at(0).toStringList();
    }

    // Nothing is reported for a while longer than the watch waits.
    bool staysQuiet() { return !reports->wait(FolderWatch::SettleMs * 3) && reports->isEmpty(); }

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        writeBytes(path(QStringLiteral("proj.dat")), "table");
        writeBytes(path(QStringLiteral("Home.txt")), "one\r\n");
        writeBytes(path(QStringLiteral("Home_History.txt")), "h\r\n");
        watch = std::make_unique<FolderWatch>(folder->path());
        reports = std::make_unique<QSignalSpy>(watch.get(), &FolderWatch::changed);
    }

    void cleanup()
    {
        reports.reset();
        watch.reset();
        folder.reset();
    }

    void dataFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("watched");
        QTest::newRow("table") << "proj.dat" << true;
        QTest::newRow("list") << "Home.txt" << true;
        QTest::newRow("history") << "Home_History.txt" << true;
        QTest::newRow("projects' lifecycle") << "proj_events.dat" << true;
        QTest::newRow("its conflict copy")
            << "proj_events.sync-conflict-20261230-223240-NLVDOCU.dat" << true;
        QTest::newRow("upper case") << "NOTES.TXT" << true;
        QTest::newRow("syncthing temporary") << ".syncthing.Home.txt.tmp" << false;
        QTest::newRow("syncthing temporary, Windows style") << "~syncthing~Home.txt.tmp" << false;
        QTest::newRow("save temporary") << "Home.txt.AbCdEf" << false;
        QTest::newRow("copy temporary") << ".zorvane-copy-AbCdEf" << false;
        QTest::newRow("sync folder marker") << ".stignore" << false;
        QTest::newRow("log") << "Zorvane.log" << false;
        QTest::newRow("lines kept in doubt") << ".zorvane-merge-doubts" << false;
    }

    void dataFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, watched);
        QCOMPARE(isWatchedDataFileName(name), watched);
    }

    // A rename-replace takes the file's own watch away; the one after it,
    // and a later write in place, are reported all the same.
    void replacedFileStaysWatched()
    {
        replaceByRename(QStringLiteral("Home.txt"), "one\r\ntwo\r\n");
        QCOMPARE(nextReport(), QStringList {QStringLiteral("Home.txt")});
        replaceByRename(QStringLiteral("Home.txt"), "one\r\ntwo\r\nthree\r\n",
                        QStringLiteral("~syncthing~Home.txt.tmp"));
        QCOMPARE(nextReport(), QStringList {QStringLiteral("Home.txt")});
        appendInPlace(QStringLiteral("Home.txt"), "four\r\n");
        QCOMPARE(nextReport(), QStringList {QStringLiteral("Home.txt")});
    }

    void filesThatComeAndGo()
    {
        writeBytes(path(QStringLiteral("Alpha.txt")), "a\r\n");
        QVERIFY(QFile::remove(path(QStringLiteral("Home_History.txt"))));
        QCOMPARE(nextReport(),
                 (QStringList {QStringLiteral("Alpha.txt"), QStringLiteral("Home_History.txt")}));
        QCOMPARE(watch->files(),
                 (QStringList {QStringLiteral("Alpha.txt"), QStringLiteral("Home.txt"),
                               QStringLiteral("proj.dat")}));
        appendInPlace(QStringLiteral("Alpha.txt"), "b\r\n");
        QCOMPARE(nextReport(), QStringList {QStringLiteral("Alpha.txt")});
    }

    // A sync engine's download, the program's own save and a copy beside a
    // file come and go without a report of their own.
    void temporaryFilesAreNotReported()
    {
        writeBytes(path(QStringLiteral(".syncthing.Home.txt.tmp")), "partial");
        writeBytes(path(QStringLiteral("Home.txt.AbCdEf")), "partial");
        writeBytes(path(QStringLiteral(".zorvane-copy-AbCdEf")), "partial");
        QVERIFY(staysQuiet());
        QVERIFY(QFile::remove(path(QStringLiteral(".syncthing.Home.txt.tmp"))));
        QVERIFY(staysQuiet());
    }

    // Many events close together are one look and one report.
    void burstIsOneReport()
    {
        const int looksBefore = watch->looks();
        for (int i = 0; i < 20; ++i)
            appendInPlace(QStringLiteral("Home_History.txt"), "more\r\n");
        replaceByRename(QStringLiteral("proj.dat"), "table two");
        QCOMPARE(nextReport(),
                 (QStringList {QStringLiteral("Home_History.txt"), QStringLiteral("proj.dat")}));
        QVERIFY(staysQuiet());
        QCOMPARE(watch->looks(), looksBefore + 1);
    }

    // A folder event that changed no data file costs no stat; a save costs
    // one for the file it replaced.
    void unchangedFolderCostsNoStat()
    {
        writeBytes(path(QStringLiteral("notes.md")), "not ours");
        QVERIFY(staysQuiet());
        QCOMPARE(watch->stats(), 0);
        QVERIFY(watch->looks() >= 1);
        QVERIFY(saveFileAtomically(path(QStringLiteral("Home.txt")), "saved\r\n"));
        QCOMPARE(nextReport(), QStringList {QStringLiteral("Home.txt")});
        QCOMPARE(watch->stats(), 1);
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestFolderWatch)
#include "tst_folderwatch.moc"
