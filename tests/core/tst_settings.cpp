/*
 * Checks how the program's settings are read from and written to a real QSettings file below
 * XDG_CONFIG_HOME. init removes the store and resets the shared Settings before each test, so a
 * test that needs a store writes its own with writeSettingsStore. Reading goes field by field, and
 * a value that is absent or of the wrong form leaves its number as it was, which tests show by
 * presetting a mark value. Writing needs a store that exists already; a failed write is recorded
 * in the flags notStored and notStoredToTell, which the next successful write clears.
 */
#include "core/settings.h"

#include "support/filesizelimit.h"
#include "support/settingsstore.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

using namespace testsupport;

namespace {

// Asking for the name does not create the file, so this can also be called in tests where no store
// may exist.
QString storeFileName()
{
    return settingsStore()->fileName();
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

    // What the program read from the store and what went wrong storing it;
    // fresh for every test, as a program start has it.
    Settings settings;

private slots:
    void init()
    {
        QDir(storeFileName()).removeRecursively();  // a folder a failed test left there
        removeSettingsStore();
        // The test object outlives the single test, and readSettings keeps a data directory that
        // is already set, so a leftover dataDir would hide the stored one from the next row.
        settings = Settings {};
    }

    void storeIsTheZorvaneFileOfTheUsersConfigFolder()
    {
        QCOMPARE(storeFileName(),
                 QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                     QStringLiteral("/Wendrix/Zorvane.conf"));
    }

    // The stores of earlier runs hold these names: a key renamed in the code
    // would lose every user's settings.
    void keysAreTheNamesTheStoreHolds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        // The expected name is spelled out as a literal in each row. Taking it from the constant
        // would make the comparison true whatever the key became.
        QTest::newRow("InstallDir") << QString(SettingsKey::InstallDir) << "InstallDir";
        QTest::newRow("lang") << QString(SettingsKey::Lang) << "lang";
        QTest::newRow("style") << QString(SettingsKey::Style) << "style";
        QTest::newRow("loggingOption") << QString(SettingsKey::LoggingOption) << "loggingOption";
        QTest::newRow("currDay") << QString(SettingsKey::CurrDay) << "currDay";
        QTest::newRow("backupLast") << QString(SettingsKey::BackupLast) << "backupLast";
        QTest::newRow("geometry") << QString(SettingsKey::Geometry) << "geometry";
    }

    void keysAreTheNamesTheStoreHolds()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(key, name);
    }

    void withoutStoreNothingIsReadAndNothingIsCreated()
    {
        // 3 differs from the default 0, so finding it afterwards shows that a read without a store
        // leaves the field alone instead of resetting it.
        settings.language = 3;
        readSettings(settings);
        QVERIFY(!settings.hasDataDir());
        QCOMPARE(settings.language, 3);
        settings.language = 2;
        settings.blackStyle = 1;
        writeSettings(settings);
        QVERIFY(!writeCurrDay(settings, 7));
        QVERIFY(!QFileInfo::exists(storeFileName()));
        // QSettings makes missing folders when it writes, so the absent parent folder shows that
        // no write was even tried.
        QVERIFY(!QFileInfo::exists(QFileInfo(storeFileName()).path()));
    }

    void firstStartWithOnlyInstallDirGivesTheDefaults()
    {
        // The numbers are absent from the store, so the zeros expected below are those of a fresh
        // Settings.
        writeSettingsStore({{SettingsKey::InstallDir, QStringLiteral("/home/u/Zorvane")}});
        readSettings(settings);
        QCOMPARE(settings.dataDir, QStringLiteral("/home/u/Zorvane"));
        QCOMPARE(settings.language, 0);
        QCOMPARE(settings.blackStyle, 0);
        QCOMPARE(settings.loggingOption, 0);
        QCOMPARE(settings.currDay, 0);
    }

    void everyStoredValueIsRead()
    {
        writeSettingsStore({{SettingsKey::InstallDir, QStringLiteral("/data")},
                            {SettingsKey::Lang, 2},
                            {SettingsKey::Style, 1},
                            {SettingsKey::LoggingOption, 1},
                            {SettingsKey::CurrDay, 17}});
        readSettings(settings);
        QCOMPARE(settings.dataDir, QStringLiteral("/data"));
        QCOMPARE(settings.language, 2);
        QCOMPARE(settings.blackStyle, 1);
        QCOMPARE(settings.loggingOption, 1);
        QCOMPARE(settings.currDay, 17);
        // No stored key stands for this field here, so it keeps its default.
        QCOMPARE(settings.backupTarget, 0);
    }

    void installDirIsTakenUpTo259Units_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("dataDir");
        // One slash and 258 letters make exactly 259 units, the longest path taken whole. The rows
        // below add 1 and 141 units to reach 260 and 400.
        const QString long259 = QLatin1Char('/') + QString(258, QLatin1Char('d'));
        QTest::newRow("exactly 259 characters, taken whole") << QVariant(long259) << long259;
        QTest::newRow("260 characters, cut at 259")
            << QVariant(long259 + QLatin1Char('x')) << long259;
        QTest::newRow("400 characters, cut at 259")
            << QVariant(long259 + QString(141, QLatin1Char('x'))) << long259;
        // One slash, 257 letters and a pair of two units make 260. A cut at 259 would keep the
        // first half of the pair, so the result has to stop at 258, before the pair.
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
        // The language is stored in every row, so the row without InstallDir still reads a store
        // that holds something.
        QVariantMap values {{SettingsKey::Lang, 1}};
        // An invalid QVariant marks the row where the key is left out altogether, which is a
        // different case from a stored empty text.
        if (stored.isValid())
            values.insert(SettingsKey::InstallDir, stored);
        writeSettingsStore(values);
        readSettings(settings);
        QCOMPARE(settings.dataDir, dataDir);
        QCOMPARE(settings.hasDataDir(), !dataDir.isEmpty());
    }

    void aDataDirectoryAlreadySetIsKept()
    {
        writeSettingsStore({{SettingsKey::InstallDir, QStringLiteral("/other")}});
        // Set before the read, so the stored "/other" must not replace it: InstallDir only fills
        // an empty dataDir.
        settings.dataDir = QStringLiteral("/data");
        readSettings(settings);
        QCOMPARE(settings.dataDir, QStringLiteral("/data"));
    }

    void numbersAreReadAsDwords_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("field");
        QTest::newRow("a number") << QVariant(2) << 2;
        QTest::newRow("numeric text") << QVariant(QStringLiteral("5")) << 5;
        QTest::newRow("negative") << QVariant(-1) << -1;
        // 4294967295 has all 32 bits set, which is -1 as a signed int. One more, 4294967296, needs
        // a 33rd bit and is refused as a whole, not cut down to 0.
        QTest::newRow("largest DWORD reads as -1") << QVariant(qlonglong(4294967295LL)) << -1;
        QTest::newRow("text: unchanged") << QVariant(QStringLiteral("abc")) << 7;
        QTest::newRow("decimal: unchanged") << QVariant(QStringLiteral("1.5")) << 7;
        QTest::newRow("hexadecimal text: unchanged") << QVariant(QStringLiteral("0x10")) << 7;
        QTest::newRow("over 32 bits: unchanged") << QVariant(qlonglong(4294967296LL)) << 7;
        QTest::newRow("a list: unchanged")
            << QVariant(QStringList {QStringLiteral("1"), QStringLiteral("2")}) << 7;
        // QSettings keeps a byte array apart from text, as @ByteArray(5), so this is refused
        // although the text "5" is taken as a number.
        QTest::newRow("bytes: unchanged") << QVariant(QByteArray("5")) << 7;
        QTest::newRow("absent: unchanged") << QVariant() << 7;
    }

    void numbersAreReadAsDwords()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, field);
        QVariantMap values {{SettingsKey::InstallDir, QStringLiteral("/data")}};
        if (stored.isValid()) {
            // The same value goes under all four number keys, so one row shows that the four
            // fields follow the same rule.
            for (const QLatin1StringView key : {SettingsKey::Lang, SettingsKey::Style,
                                                SettingsKey::LoggingOption, SettingsKey::CurrDay})
                values.insert(key, stored);
        }
        writeSettingsStore(values);
        // 7 is the mark for "unchanged": no row that takes its value expects a 7, so the two
        // outcomes cannot be confused.
        settings.language = settings.blackStyle = settings.loggingOption = settings.currDay = 7;
        readSettings(settings);
        QCOMPARE(settings.language, field);
        QCOMPARE(settings.blackStyle, field);
        QCOMPARE(settings.loggingOption, field);
        QCOMPARE(settings.currDay, field);
    }

    void writingStoresOnlyLanguageAndStyle()
    {
        writeSettingsStore(
            {{SettingsKey::InstallDir, QStringLiteral("/data")}, {SettingsKey::LoggingOption, 0}});
        readSettings(settings);
        settings.language = 2;
        settings.blackStyle = 1;
        // These three fields now differ from the store and must not reach it: the stored
        // loggingOption stays 0, currDay stays absent because writeCurrDay is its writer, and
        // InstallDir stays "/data".
        settings.loggingOption = 1;
        settings.currDay = 9;
        settings.dataDir = QStringLiteral("/elsewhere");
        writeSettings(settings);
        const auto stored = settingsStore();
        QCOMPARE(stored->value(SettingsKey::Lang).toInt(), 2);
        QCOMPARE(stored->value(SettingsKey::Style).toInt(), 1);
        QCOMPARE(stored->value(SettingsKey::LoggingOption).toInt(), 0);
        QVERIFY(!stored->contains(SettingsKey::CurrDay));
        QCOMPARE(stored->value(SettingsKey::InstallDir).toString(), QStringLiteral("/data"));
    }

    // A store that exists but cannot be written: nothing of it changes, and
    // the first failure of a run of them is to be told. QSettings holds what
    // could not be written and writes it with the next write that gets
    // through, which ends the run.
    void storeThatCannotBeWrittenIsToldOnceARun_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("full disk") << true;
        QTest::newRow("a folder in the store's place") << false;
    }

    void storeThatCannotBeWrittenIsToldOnceARun()
    {
        QFETCH(bool, fullDisk);
        writeSettingsStore({{SettingsKey::InstallDir, QStringLiteral("/data")}});
        const QString store = storeFileName();
        const QByteArray before = readBytes(store);
        // An optional lets the limit begin and end in the middle of the test: emplace(0) makes the
        // disk full and reset() ends that. In the folder row it is still empty at the first
        // reset(), which then does nothing.
        std::optional<FileSizeLimit> full;
        if (fullDisk) {
            full.emplace(0);
        } else {
            // A folder at the store's path exists but cannot be opened as a file, so the write
            // fails in a different way from a store that is simply missing.
            QVERIFY(QFile::remove(store));
            QVERIFY(QDir().mkdir(store));
        }
        // The first failure of the run raises both flags: notStored for the state, notStoredToTell
        // for the message still owed to the user.
        QVERIFY(!writeCurrDay(settings, 7));
        QVERIFY(settings.notStored);
        QVERIFY(settings.notStoredToTell);
        settings.notStoredToTell = false;  // the screens told it
        writeSettings(settings);
        // The third failure in a row. The message flag was cleared by hand above and must stay
        // down, while notStored stays up. The geometry given here is what the later successful
        // write has to bring along.
        QVERIFY(!storeSettings(settings, {{SettingsKey::Geometry, QByteArray("size")}}));
        QVERIFY(settings.notStored);
        QVERIFY(!settings.notStoredToTell);
        // Read while the limit still stands, so these are the bytes during the failure and not
        // those after a later write.
        const QByteArray during = fullDisk ? readBytes(store) : QByteArray();
        full.reset();
        if (fullDisk) {
            QCOMPARE(during, before);
        } else {
            QVERIFY(QFileInfo(store).isDir());
            // rmdir removes only an empty folder, so this also shows that the failed writes left
            // nothing inside it.
            QVERIFY(QDir().rmdir(store));
            writeBytes(store, before);
        }

        // Gets through and ends the run. Day 8 replaces the 7 that was held, and the held geometry
        // is written with it, so the file must contain both.
        QVERIFY(writeCurrDay(settings, 8));
        QVERIFY(!settings.notStored);
        QVERIFY(!settings.notStoredToTell);
        const QByteArray after = readBytes(store);
        QVERIFY2(after.contains("currDay=8") && after.contains("geometry=@ByteArray(size)"),
                 after.constData());
        // A new run of failures after a success: the message flag has to go up again, although the
        // earlier run was already told.
        full.emplace(0);
        QVERIFY(!writeCurrDay(settings, 9));
        full.reset();
        QVERIFY(settings.notStoredToTell);
    }

    void currDayIsStoredIntoAnExistingStore()
    {
        writeSettingsStore({{SettingsKey::InstallDir, QStringLiteral("/data")}});
        // No readSettings comes before this, so dataDir is still empty: the store only has to
        // exist for the day to be stored. The day comes from the argument, not from
        // settings.currDay.
        QVERIFY(writeCurrDay(settings, 12));
        QCOMPARE(settingsStore()->value(SettingsKey::CurrDay).toInt(), 12);
        readSettings(settings);
        QCOMPARE(settings.currDay, 12);
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestSettings)
#include "tst_settings.moc"
