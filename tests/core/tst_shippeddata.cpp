/*
 * Checks where the program looks for its shipped data: in share/zorvane beside the executable's
 * folder, if the help page is there, and otherwise in the copies embedded as Qt resources under
 * ":/data". Each row builds a small installation in a temporary folder and asks
 * shippedDataDirBeside about it.
 */
#include "core/shippeddata.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QTemporaryDir>

using namespace testsupport;

class ShippedDataTest : public QObject {
    Q_OBJECT

private slots:
    void lookupBesideTheExecutable_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("executableDir");
        QTest::addColumn<QString>("expected");
        const QStringList all = {"share/zorvane/zorvane.htm", "share/zorvane/lg_DE.txt"};
        QTest::newRow("installed prefix") << all << "bin"
                                          << "PREFIX/share/zorvane";
        // The "/./" must be resolved before going up a level, or the parent of "bin/./" would come
        // out as bin itself.
        QTest::newRow("executable folder named untidily") << all << "bin/./"
                                                          << "PREFIX/share/zorvane";
        // A language file alone does not make the folder count; the help page decides.
        QTest::newRow("folder without the help page")
            << QStringList {"share/zorvane/lg_DE.txt"} << "bin"
            << ":/data";
        QTest::newRow("help page one level off") << QStringList {"share/zorvane.htm"} << "bin"
                                                 << ":/data";
        QTest::newRow("no share folder") << QStringList() << "bin"
                                         << ":/data";
    }

    void lookupBesideTheExecutable()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, executableDir);
        QFETCH(QString, expected);
        const QTemporaryDir prefix;
        for (const QString &file : files) {
            QDir().mkpath(QFileInfo(prefix.filePath(file)).path());
            writeBytes(prefix.filePath(file), "x");
        }
        // The temporary path is known only at run time, so the table holds a placeholder. Rows
        // that expect ":/data" have none and stay as they are.
        expected.replace(QStringLiteral("PREFIX"), prefix.path());
        QCOMPARE(shippedDataDirBeside(prefix.filePath(executableDir)), expected);
    }

    // A suite runs from the build tree's tests folder, with no share/zorvane
    // above it: it reads the embedded copies.
    void suiteReadsTheEmbeddedCopies()
    {
        QCOMPARE(shippedDataDir(), QStringLiteral(":/data"));
        // The size of a missing file is 0, so this also fails if the resource is absent.
        QVERIFY(QFileInfo(shippedDataDir() + QStringLiteral("/lg_DE.txt")).size() > 2);
    }
};

ZORVANE_TEST_MAIN_GUILESS(ShippedDataTest)
#include "tst_shippeddata.moc"
