/*
 * Checks which folder is picked for runtime files: the one XDG_RUNTIME_DIR names, otherwise a
 * private folder of the user below the temporary directory, and the temporary directory itself if
 * that private one cannot be used. Before each test both environment variables are pointed at a
 * clean start, because runtimeFolder and settleRuntimeFolder work from the process environment,
 * and settleRuntimeFolder also changes it.
 */
#include "core/runtimefolder.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat looks at a link itself and not at its target. The structure starts out zeroed, so a path
// that cannot be examined gives 0 and fails the comparison with 0700.
mode_t permissionsOf(const QString &path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

}  // namespace

class RuntimeFolderTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir temp;
    QString own() const { return temp.path() + QStringLiteral("/zorvane-%1").arg(::getuid()); }

private slots:
    void init()
    {
        // Any Qt warning fails the test, so the fallbacks must work quietly too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // QDir::tempPath() follows TMPDIR, which keeps the folders made here inside temp.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        QDir(own()).removeRecursively();
        // An earlier row may have left a link or a file under this name, which is not removed as a
        // folder.
        QFile::remove(own());
    }

    void setRuntimeDirIsTheFolder()
    {
        const QString runtime = temp.path() + QStringLiteral("/run");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QCOMPARE(runtimeFolder(), runtime);
        QVERIFY(!QFileInfo::exists(own()));
    }

    void withoutRuntimeDirAPrivateFolderOfTheUserIsMade()
    {
        QCOMPARE(runtimeFolder(), own());
        QVERIFY(QFileInfo(own()).isDir());
        QCOMPARE(permissionsOf(own()), mode_t(0700));
        QCOMPARE(runtimeFolder(), own());  // the second time finds it made
    }

    void folderOpenToOthersIsMadePrivate()
    {
        QVERIFY(QDir().mkpath(own()));
        QVERIFY(::chmod(QFile::encodeName(own()).constData(), 0777) == 0);
        QCOMPARE(runtimeFolder(), own());
        QCOMPARE(permissionsOf(own()), mode_t(0700));
    }

    void settlingSetsTheRuntimeDirToThePrivateFolderOnlyWhereItIsMissing()
    {
        settleRuntimeFolder();
        QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), own());
        QCOMPARE(runtimeFolder(), own());

        // A value that is already set stays, even though this test makes no such folder.
        qputenv("XDG_RUNTIME_DIR", "/elsewhere");
        settleRuntimeFolder();
        QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/elsewhere"));
    }

    void whatIsNoFolderOfTheUsersIsNotTaken_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to a folder") << "link";
        QTest::newRow("a file") << "file";
    }

    void whatIsNoFolderOfTheUsersIsNotTaken()
    {
        QFETCH(QString, kind);
        if (kind == "link") {
            // The target is a real folder of the same user, so a check that followed the link
            // would accept it.
            const QString elsewhere = temp.path() + QStringLiteral("/elsewhere");
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(QFile::link(elsewhere, own()));
        } else {
            QFile file(own());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(runtimeFolder(), QDir::tempPath());
        settleRuntimeFolder();
        QVERIFY(qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"));
    }
};

ZORVANE_TEST_MAIN_GUILESS(RuntimeFolderTest)
#include "tst_runtimefolder.moc"
