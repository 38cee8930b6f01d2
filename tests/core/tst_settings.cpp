#include "core/appcontext.h"
#include "core/settings.h"

#include "support/testfiles.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QSettings>

using namespace testsupport;

namespace {

QSettings storeOnDisk()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wendrix"),
                     QStringLiteral("Zorvane"));
}

QString storeFileName()
{
    return storeOnDisk().fileName();
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        removeSettingsStore();
        resetAppContext();
    }

    void storeIsTheZorvaneFileOfTheUsersConfigFolder()
    {
        QCOMPARE(storeFileName(),
                 QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                     QStringLiteral("/Wendrix/Zorvane.conf"));
    }

    void resetPutsTheContextBackToItsInitialValues()
    {
        AppContext &ctx = app();
        ctx.dataDir = QStringLiteral("/data");
        ctx.language = 2;
        ctx.currDay = 5;
        ctx.table.projects.emplace(3);
        ctx.table.projectCount = 3;
        ctx.openProject = 1;
        resetAppContext();
        QVERIFY(!app().hasDataDir());
        QCOMPARE(app().language, 0);
        QCOMPARE(app().blackStyle, 0);
        QCOMPARE(app().backupTarget, 0);
        QCOMPARE(app().currDay, 0);
        QCOMPARE(app().loggingOption, 0);
        QVERIFY(!app().table.projects);
        QCOMPARE(app().table.projectCount, 0);
        QCOMPARE(app().table.projectsDirty, 0);
        QCOMPARE(app().openProject, NoProject);
        QVERIFY(!app().list.listText);
    }

    void withoutStoreNothingIsReadAndNothingIsCreated()
    {
        app().language = 3;
        readSettings();
        QVERIFY(!app().hasDataDir());
        QCOMPARE(app().language, 3);
        app().language = 2;
        app().blackStyle = 1;
        writeSettings();
        QVERIFY(!writeCurrDay(7));
        QVERIFY(!QFileInfo::exists(storeFileName()));
        QVERIFY(!QFileInfo::exists(QFileInfo(storeFileName()).path()));
    }

    void firstStartWithOnlyInstallDirGivesTheDefaults()
    {
        writeSettingsStore({{QStringLiteral("InstallDir"), QStringLiteral("/home/u/Zorvane")}});
        readSettings();
        QCOMPARE(app().dataDir, QStringLiteral("/home/u/Zorvane"));
        QCOMPARE(app().language, 0);
        QCOMPARE(app().blackStyle, 0);
        QCOMPARE(app().loggingOption, 0);
        QCOMPARE(app().currDay, 0);
    }

    void everyStoredValueIsRead()
    {
        writeSettingsStore({{QStringLiteral("InstallDir"), QStringLiteral("/data")},
                            {QStringLiteral("lang"), 2},
                            {QStringLiteral("style"), 1},
                            {QStringLiteral("loggingOption"), 1},
                            {QStringLiteral("currDay"), 17}});
        readSettings();
        QCOMPARE(app().dataDir, QStringLiteral("/data"));
        QCOMPARE(app().language, 2);
        QCOMPARE(app().blackStyle, 1);
        QCOMPARE(app().loggingOption, 1);
        QCOMPARE(app().currDay, 17);
        QCOMPARE(app().backupTarget, 0);
    }

    void installDirIsTakenUpTo259Units_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("dataDir");
        const QString long259 = QLatin1Char('/') + QString(258, QLatin1Char('d'));
        QTest::newRow("exactly 259 characters, taken whole") << QVariant(long259) << long259;
        QTest::newRow("260 characters, cut at 259")
            << QVariant(long259 + QLatin1Char('x')) << long259;
        QTest::newRow("400 characters, cut at 259")
            << QVariant(long259 + QString(141, QLatin1Char('x'))) << long259;
        const QString pairAtCut =
            QLatin1Char('/') + QString(257, QLatin1Char('d')) + QStringLiteral("\U0001F600");
        QTest::newRow("cut that would split a surrogate pair")
            << QVariant(pairAtCut) << pairAtCut.left(258);
        QTest::newRow("empty: no data directory") << QVariant(QString()) << QString();
        QTest::newRow("absent: no data directory") << QVariant() << QString();
        QTest::newRow("a list, not a text: no data directory")
            << QVariant(QStringList {QStringLiteral("/a"), QStringLiteral("b")}) << QString();
    }

    void installDirIsTakenUpTo259Units()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, dataDir);
        QVariantMap values {{QStringLiteral("lang"), 1}};
        if (stored.isValid())
            values.insert(QStringLiteral("InstallDir"), stored);
        writeSettingsStore(values);
        readSettings();
        QCOMPARE(app().dataDir, dataDir);
        QCOMPARE(app().hasDataDir(), !dataDir.isEmpty());
    }

    void aDataDirectoryAlreadySetIsKept()
    {
        writeSettingsStore({{QStringLiteral("InstallDir"), QStringLiteral("/other")}});
        app().dataDir = QStringLiteral("/data");
        readSettings();
        QCOMPARE(app().dataDir, QStringLiteral("/data"));
    }

    void numbersAreReadAsDwords_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("field");
        QTest::newRow("a number") << QVariant(2) << 2;
        QTest::newRow("numeric text") << QVariant(QStringLiteral("5")) << 5;
        QTest::newRow("negative") << QVariant(-1) << -1;
        QTest::newRow("largest DWORD reads as -1") << QVariant(qlonglong(4294967295LL)) << -1;
        QTest::newRow("text: unchanged") << QVariant(QStringLiteral("abc")) << 7;
        QTest::newRow("decimal: unchanged") << QVariant(QStringLiteral("1.5")) << 7;
        QTest::newRow("hexadecimal text: unchanged") << QVariant(QStringLiteral("0x10")) << 7;
        QTest::newRow("over 32 bits: unchanged") << QVariant(qlonglong(4294967296LL)) << 7;
        QTest::newRow("a list: unchanged")
            << QVariant(QStringList {QStringLiteral("1"), QStringLiteral("2")}) << 7;
        QTest::newRow("bytes: unchanged") << QVariant(QByteArray("5")) << 7;
        QTest::newRow("absent: unchanged") << QVariant() << 7;
    }

    void numbersAreReadAsDwords()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, field);
        QVariantMap values {{QStringLiteral("InstallDir"), QStringLiteral("/data")}};
        if (stored.isValid()) {
            for (const char *key : {"lang", "style", "loggingOption", "currDay"})
                values.insert(QLatin1String(key), stored);
        }
        writeSettingsStore(values);
        app().language = app().blackStyle = app().loggingOption = app().currDay = 7;
        readSettings();
        QCOMPARE(app().language, field);
        QCOMPARE(app().blackStyle, field);
        QCOMPARE(app().loggingOption, field);
        QCOMPARE(app().currDay, field);
    }

    void writingStoresOnlyLanguageAndStyle()
    {
        writeSettingsStore({{QStringLiteral("InstallDir"), QStringLiteral("/data")},
                            {QStringLiteral("loggingOption"), 0}});
        readSettings();
        app().language = 2;
        app().blackStyle = 1;
        app().loggingOption = 1;
        app().currDay = 9;
        app().dataDir = QStringLiteral("/elsewhere");
        writeSettings();
        QSettings stored = storeOnDisk();
        QCOMPARE(stored.value(QStringLiteral("lang")).toInt(), 2);
        QCOMPARE(stored.value(QStringLiteral("style")).toInt(), 1);
        QCOMPARE(stored.value(QStringLiteral("loggingOption")).toInt(), 0);
        QVERIFY(!stored.contains(QStringLiteral("currDay")));
        QCOMPARE(stored.value(QStringLiteral("InstallDir")).toString(), QStringLiteral("/data"));
    }

    void currDayIsStoredIntoAnExistingStore()
    {
        writeSettingsStore({{QStringLiteral("InstallDir"), QStringLiteral("/data")}});
        QVERIFY(writeCurrDay(12));
        QCOMPARE(storeOnDisk().value(QStringLiteral("currDay")).toInt(), 12);
        readSettings();
        QCOMPARE(app().currDay, 12);
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestSettings)
#include "tst_settings.moc"
