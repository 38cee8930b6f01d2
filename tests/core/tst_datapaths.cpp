/*
 * Checks how the names of data files are built and recognised: paths joined from a data directory
 * and a file name, language files chosen by number, and the test for a language file's name. The
 * data-driven slots take their rows from the functions of the same name ending in _data. The
 * number lookup also feeds its result into the name test, so the two cannot drift apart unnoticed.
 */
#include "core/datapaths.h"

#include "support/testmain.h"

class TestDataPaths : public QObject {
    Q_OBJECT

private slots:
    void dataFilesLieInTheDataDirectory()
    {
        // Without a data directory the path is empty, not the bare file name, which would be taken
        // relative to the current folder.
        QCOMPARE(dataFilePath(QString(), ProjectTableFileName), QString());
        const QString dataDir = QStringLiteral("/home/u/Zorvane");
        QCOMPARE(dataFilePath(dataDir, ProjectTableFileName),
                 QStringLiteral("/home/u/Zorvane/proj.dat"));
        QCOMPARE(dataFilePath(dataDir, LogFileName), QStringLiteral("/home/u/Zorvane/Zorvane.log"));
    }

    void languageNumbersNameTheirFiles_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("English: no file") << 0 << QString();
        QTest::newRow("German") << 1 << QStringLiteral("lg_DE.txt");
        QTest::newRow("Italian") << 2 << QStringLiteral("lg_IT.txt");
        QTest::newRow("French") << 3 << QStringLiteral("lg_FR.txt");
        // 4 and -1 lie just past either end of the numbers 0 to 3; they give an empty name, as 0
        // does.
        QTest::newRow("4: no file") << 4 << QString();
        QTest::newRow("-1: no file") << -1 << QString();
    }

    void languageNumbersNameTheirFiles()
    {
        QFETCH(int, language);
        QFETCH(QString, fileName);
        QCOMPARE(languageFileNameFor(language), fileName);
        // An empty name stands for no file, so only the real names have to pass the name test.
        if (!fileName.isEmpty())
            QVERIFY(isLanguageFileName(fileName));
    }

    void languageFilesAreToldByTheirWholeName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("isLanguageFile");
        QTest::newRow("lg_DE.txt") << QStringLiteral("lg_DE.txt") << true;
        QTest::newRow("another two letters") << QStringLiteral("lg_ES.txt") << true;
        QTest::newRow("any case") << QStringLiteral("LG_de.TXT") << true;
        // Holds lg_ and ends in .txt, so a mere search for those parts would take it for a
        // language file.
        QTest::newRow("lg_ inside a project's name") << QStringLiteral("Bulg_Trip.txt") << false;
        QTest::newRow("three letters") << QStringLiteral("lg_DEU.txt") << false;
        QTest::newRow("one letter") << QStringLiteral("lg_D.txt") << false;
        QTest::newRow("a digit") << QStringLiteral("lg_D1.txt") << false;
        QTest::newRow("without .txt") << QStringLiteral("lg_DE") << false;
        QTest::newRow("another extension") << QStringLiteral("lg_DE.dat") << false;
        QTest::newRow("a project's history") << QStringLiteral("lg_DE_History.txt") << false;
        QTest::newRow("something before it") << QStringLiteral("xlg_DE.txt") << false;
        QTest::newRow("the log") << QStringLiteral("Zorvane.log") << false;
    }

    void languageFilesAreToldByTheirWholeName()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, isLanguageFile);
        QCOMPARE(isLanguageFileName(fileName), isLanguageFile);
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestDataPaths)
#include "tst_datapaths.moc"
