/*
 * Checks the German, Italian and French language files of the source tree, and the lookup that
 * chooses between a data folder's file and the shipped one. shippedFiles_data() feeds language
 * numbers and titles to the tests of the files: some read bytes or text directly, others copy the
 * file into a test data folder, select it with setInterfaceLanguage() and use the normal text
 * lookup. The selected language, data folder and shipped folder persist between calls, so they
 * have to be set before a lookup, and the lookup test resets them at its end.
 */
#include "core/datapaths.h"
#include "i18n/languagefile.h"
#include "i18n/strings.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace testsupport;

// The language files shipped in data/: their format, and a usable translation for
// every text of the English table.
class TestLanguageFiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test does not run slots ending in _data as tests, so this shared table needs no test of
    // its own. It finds a table by the test's name, which is why each test of the shipped files
    // has a _data() that forwards here.
    void shippedFiles_data();
    void isUtf16WithByteOrderMarkAndCrLfLines();
    void isUtf16WithByteOrderMarkAndCrLfLines_data() { shippedFiles_data(); }
    void startsWithATitleAndHoldsOnlyTheTableIds();
    void startsWithATitleAndHoldsOnlyTheTableIds_data() { shippedFiles_data(); }
    void translatesEveryTextOfTheEnglishTable();
    void translatesEveryTextOfTheEnglishTable_data() { shippedFiles_data(); }
    void countersFormatKeepsItsThreeIntegers();
    void countersFormatKeepsItsThreeIntegers_data() { shippedFiles_data(); }
    void shippedFileIsKnownAsAnUnchangedCopy();
    void shippedFileIsKnownAsAnUnchangedCopy_data() { shippedFiles_data(); }
    void lookupReadsTheUsersFileElseTheShippedOne_data();
    void lookupReadsTheUsersFileElseTheShippedOne();
    void firstStartLanguageOfTheLocale_data();
    void firstStartLanguageOfTheLocale();
};

namespace {

QString shippedPath(const QString &fileName)
{
    // ZORVANE_SOURCE_DIR has to be a string literal, because it is joined with "/data/" at compile
    // time.
    return QStringLiteral(ZORVANE_SOURCE_DIR "/data/") + fileName;
}

// Gives the ids in ascending order and skips the gaps in the table. The order matters to
// startsWithATitleAndHoldsOnlyTheTableIds(), which compares whole lists.
QList<int> englishIds()
{
    QList<int> ids;
    for (int id = 0; id <= LastStringId; ++id) {
        if (!defaultString(id).isEmpty())
            ids.append(id);
    }
    return ids;
}

}  // namespace

void TestLanguageFiles::shippedFiles_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("German") << 1 << "Zorvane - Deutsch";
    QTest::newRow("Italian") << 2 << "Zorvane - Italiano";
    QTest::newRow("French") << 3 << "Zorvane - Français";
}

void TestLanguageFiles::isUtf16WithByteOrderMarkAndCrLfLines()
{
    QFETCH(int, language);
    const QByteArray bytes = readBytes(shippedPath(languageFileNameFor(language)));
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
    QCOMPARE(bytes.size() % 2, 0);
    const std::optional<QString> text =
        readLanguageFile(shippedPath(languageFileNameFor(language)));
    QVERIFY(text);
    // The text keeps the byte-order mark as its first unit, so a file of 100 bytes must give 50
    // units. Reading stops at a U+0000, which would make the text shorter.
    QCOMPARE(text->size() * 2, bytes.size());  // no U+0000 anywhere
    QVERIFY(text->endsWith(QStringLiteral("\r\n")));
    // Each half of a line end is checked from its own side, and the index is tested before the
    // neighbour is read, so a CR at the very end or an LF at the start fails cleanly.
    for (qsizetype i = 0; i < text->size(); ++i) {
        if (text->at(i) == QLatin1Char('\r'))
            QVERIFY2(i + 1 < text->size() && text->at(i + 1) == QLatin1Char('\n'), "CR without LF");
        if (text->at(i) == QLatin1Char('\n'))
            QVERIFY2(i > 0 && text->at(i - 1) == QLatin1Char('\r'), "LF without CR");
    }
}

void TestLanguageFiles::startsWithATitleAndHoldsOnlyTheTableIds()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    const QString text = *readLanguageFile(shippedPath(languageFileNameFor(language)));
    // mid(1) drops the byte-order mark, which would otherwise be part of the title.
    QStringList lines = text.mid(1).split(QStringLiteral("\r\n"));
    // A file ending in CR LF leaves one empty string after the last split: "T\r\n0=OK\r\n" gives
    // "T", "0=OK" and "". Taking it off leaves the title and the entries.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeFirst(), title);

    // Stricter than the lookup: "2=Fertig" matches, but "02=Fertig", "2=", a comment or a blank
    // line does not.
    const QRegularExpression entry(QStringLiteral("^(0|[1-9][0-9]*)=(.+)$"));
    QList<int> ids;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = entry.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        ids.append(match.captured(1).toInt());
    }
    // Comparing ordered lists finds a missing, repeated or misplaced id, and also an id without
    // English text, such as 10.
    QCOMPARE(ids, englishIds());
}

void TestLanguageFiles::translatesEveryTextOfTheEnglishTable()
{
    QFETCH(int, language);
    DataDirFixture data;
    const QString name = languageFileNameFor(language);
    QVERIFY(QFile::copy(shippedPath(name), data.path(name)));
    setInterfaceLanguage(language, data.dir());
    for (const int id : englishIds()) {
        // translateString() is empty when the file has no entry, while getString() falls back to
        // English and would hide the gap.
        const QString translated = translateString(id);
        QVERIFY2(!translated.isEmpty(), qPrintable(QString::number(id)));
        QCOMPARE(getString(id), translated);
    }
    // A sample that shows the file is really in its language, not a copy of the English.
    QVERIFY(getString(Text::Cancel) != defaultString(Text::Cancel));
    QVERIFY(getString(Text::ReviewQuestion) != defaultString(Text::ReviewQuestion));
}

void TestLanguageFiles::countersFormatKeepsItsThreeIntegers()
{
    QFETCH(int, language);
    DataDirFixture data;
    const QString name = languageFileNameFor(language);
    QVERIFY(QFile::copy(shippedPath(name), data.path(name)));
    setInterfaceLanguage(language, data.dir());
    QCOMPARE(getString(Text::Counters).count(QStringLiteral("%d")), 3);
    // Together with the count of "%d" this rules out every other use of the percent sign, even the
    // "%%" that formatCounters() accepts.
    QCOMPARE(getString(Text::Counters).count(QLatin1Char('%')), 3);
    const QString line = formatCounters(111, 222, 333);
    // formatCounters() uses the English format when a translation is unusable, so a different line
    // proves that the translation was taken.
    QVERIFY(line != QStringLiteral("Items: 111  Completed: 222  (Today: 333)"));
    // The three numbers share no digits, so their positions show that the arguments kept their
    // order.
    const qsizetype open = line.indexOf(QStringLiteral("111"));
    const qsizetype completed = line.indexOf(QStringLiteral("222"));
    const qsizetype today = line.indexOf(QStringLiteral("333"));
    QVERIFY(open >= 0 && open < completed && completed < today);
}

// Byte for byte as the set-up of every data folder up to 0.50 copied it.
void TestLanguageFiles::shippedFileIsKnownAsAnUnchangedCopy()
{
    QFETCH(int, language);
    const QByteArray shipped = readBytes(shippedPath(languageFileNameFor(language)));
    QVERIFY(isUnchangedShippedCopy(shipped, QString()));
    // One added line end, four bytes, is enough for the file to count as changed.
    QVERIFY(!isUnchangedShippedCopy(shipped + utf16(QStringLiteral("\r\n")), QString()));
}

// A newer version ships a German file of its own ("Neu" for Done); the data
// folder holds what an earlier version copied there, a copy of today's file,
// the user's edit of an earlier copy, a file of the user's, or nothing.
void TestLanguageFiles::lookupReadsTheUsersFileElseTheShippedOne_data()
{
    // Today's German file plays the earlier version's copy, since it is recognised as unchanged.
    // The newer file is made up here, with a different text for id 2.
    const QByteArray earlierCopy = readBytes(shippedPath(QStringLiteral("lg_DE.txt")));
    const QByteArray newer = utf16(QStringLiteral("\uFEFFZorvane - Deutsch\r\n2=Neu\r\n"));
    QByteArray edited = earlierCopy;
    // The leading line feed ties the match to entry 2, so an entry such as 22 is left alone. If
    // nothing matched, the check below would stop the table.
    edited.replace(utf16(QStringLiteral("\n2=Fertig")), utf16(QStringLiteral("\n2=Erledigt")));
    QVERIFY(edited != earlierCopy);

    QTest::addColumn<QByteArray>("inDataFolder");
    QTest::addColumn<bool>("shippedThere");
    QTest::addColumn<bool>("readsTheDataFolders");
    QTest::addColumn<QString>("done");
    QTest::newRow("nothing there") << QByteArray() << true << false << "Neu";
    QTest::newRow("an earlier version's copy") << earlierCopy << true << false << "Neu";
    // Both files give "Neu" here, so only the path compared in the test tells which one was read.
    QTest::newRow("a copy of the shipped file") << newer << true << false << "Neu";
    QTest::newRow("an earlier copy the user changed") << edited << true << true << "Erledigt";
    QTest::newRow("the user's own")
        << utf16(QStringLiteral("\uFEFFmine\r\n2=Meins\r\n")) << true << true << "Meins";
    // An unchanged copy is passed over only in favour of a shipped file; without one it is still
    // read.
    QTest::newRow("an earlier copy, nothing shipped") << earlierCopy << false << true << "Fertig";
    QTest::newRow("nothing anywhere") << QByteArray() << false << false << "Done";
}

void TestLanguageFiles::lookupReadsTheUsersFileElseTheShippedOne()
{
    QFETCH(QByteArray, inDataFolder);
    QFETCH(bool, shippedThere);
    QFETCH(bool, readsTheDataFolders);
    QFETCH(QString, done);
    DataDirFixture data;
    QTemporaryDir shipped;
    if (shippedThere)
        writeBytes(shipped.filePath(QStringLiteral("lg_DE.txt")),
                   utf16(QStringLiteral("\uFEFFZorvane - Deutsch\r\n2=Neu\r\n")));
    // An empty array means that no file is written, not that an empty one is.
    if (!inDataFolder.isEmpty())
        writeBytes(data.path(QStringLiteral("lg_DE.txt")), inDataFolder);

    setShippedLanguageFolder(shipped.path());
    setInterfaceLanguage(1, data.dir());
    const QString read = languageFileInUse(data.dir(), 1);
    // The user's file comes first, then the shipped one, and an empty path stands for neither.
    const QString expected = readsTheDataFolders ? data.path(QStringLiteral("lg_DE.txt"))
        : shippedThere                           ? shipped.filePath(QStringLiteral("lg_DE.txt"))
                                                 : QString();
    QCOMPARE(read, expected);
    QCOMPARE(getString(Text::Done), done);
    // Nothing is written into the data folder by a lookup.
    QCOMPARE(QFileInfo::exists(data.path(QStringLiteral("lg_DE.txt"))), !inDataFolder.isEmpty());
    // Both settings outlive this function, while the temporary shipped folder is deleted on
    // return.
    setShippedLanguageFolder(QString());
    setInterfaceLanguage(0, QString());
}

// The territory plays no part: de_CH gives 1 just as de_DE does. A language without a file, such
// as Spanish, gives 0, which is English.
void TestLanguageFiles::firstStartLanguageOfTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("language");
    QTest::newRow("German") << "de_DE" << 1;
    QTest::newRow("Swiss German") << "de_CH" << 1;
    QTest::newRow("Italian") << "it_IT" << 2;
    QTest::newRow("Canadian French") << "fr_CA" << 3;
    QTest::newRow("English") << "en_GB" << 0;
    QTest::newRow("Spanish") << "es_ES" << 0;
    QTest::newRow("C") << "C" << 0;
}

void TestLanguageFiles::firstStartLanguageOfTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, language);
    QCOMPARE(languageOfLocale(QLocale(locale)), language);
}

ZORVANE_TEST_MAIN_GUILESS(TestLanguageFiles)
#include "tst_languagefiles.moc"
