/*
 * Pins down how interface texts are found: the English table, the entries of a UTF-16 language
 * file that override it, and the fallback when a file is absent, odd or too large. Most tests
 * write a small file into a test data folder, select language and folder with
 * setInterfaceLanguage(), then compare what getString() or translateString() returns. The file is
 * read again at each lookup, so a test can change it without selecting the language anew. The last
 * tests cover the form that sets a window's text and the counters line, whose translation is used
 * only if its format fits three integers.
 */
#include "i18n/languagefile.h"
#include "i18n/strings.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QObject>
#include <QVariant>

using namespace testsupport;

namespace {

// U+FEFF in little-endian order, the byte order of the language files.
const QByteArray ByteOrderMark("\xFF\xFE", 2);

// A German language file holding exactly the given units after its byte-order mark.
void writeGermanFile(const DataDirFixture &data, const QString &units)
{
    writeBytes(data.path(QStringLiteral("lg_DE.txt")), ByteOrderMark + utf16(units));
}

QString repeated(QChar c, int count)
{
    return QString(count, c);
}

}  // namespace

class TestStrings : public QObject {
    Q_OBJECT

private slots:
    void englishTableHoldsEveryText_data();
    void englishTableHoldsEveryText();
    void idsWithoutTextAndOutsideTheTableAreEmpty();
    void englishNeedsNoFile_data();
    void englishNeedsNoFile();
    void missingLanguageFileGivesEnglish();
    void noDataDirectoryGivesEnglish();
    void entryRules_data();
    void entryRules();
    void oddFiles_data();
    void oddFiles();
    void fileOverTheSizeLimitIsNotRead();
    void fileJustUnderTheSizeLimitIsRead();
    void directoryInPlaceOfTheFileGivesEnglish();
    void fifoInPlaceOfTheFileGivesEnglishWithoutWaiting();
    void everyLookupReadsTheFileAgain();
    void eachLookupGivesItsOwnText();
    void translateStringIsEmptyWhenItFindsNothing();
    void windowFormSetsTheTextProperty();
    void windowFormLeavesTheTextForIdsOutsideTheTable_data();
    void windowFormLeavesTheTextForIdsOutsideTheTable();
    void countersInEnglish();
    void countersUseOnlyAUsableTranslation_data();
    void countersUseOnlyAUsableTranslation();
};

void TestStrings::englishTableHoldsEveryText_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    // The ids missing from this list, 10 to 16, have no English text;
    // idsWithoutTextAndOutsideTheTableAreEmpty() covers them.
    const QList<QPair<int, QString>> table = {
        {0, "OK"},
        {1, "Cancel"},
        {2, "Done"},
        {3, "Options"},
        {4, "Settings"},
        {5, "Completed"},
        {6, "Move to End"},
        {7, "Archive"},
        {8, "Mark for Review"},
        {9, "No Projects"},
        {17, "About"},
        {18, "Language:"},
        {19, "Black Style:"},
        {20, "On"},
        {21, "Off"},
        {22, "Delete"},
        {23, "View Archive"},
        {24, "Rename and move"},
        {25, "Recurring List"},
        {26, "Backup"},
        {27, "Restore"},
        {28, "Backup To:"},
        {29, "Last Backup:"},
        {30, "Backup finished."},
        {31, "Restore finished."},
        {32, "Restore will overwrite current data! Do you want to continue?"},
        {33, "Items: %d  Completed: %d  (Today: %d)"},
        {34, "View History"},
        {35, "History"},
        {36, "No items in Backlog updated - should items be marked for review?"},
        {37, "Add"},
    };
    for (const auto &[id, text] : table)
        QTest::addRow("%d", id) << id << text;
}

void TestStrings::englishTableHoldsEveryText()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    DataDirFixture data;
    QCOMPARE(defaultString(id), text);
    QCOMPARE(getString(id), text);
}

void TestStrings::idsWithoutTextAndOutsideTheTableAreEmpty()
{
    DataDirFixture data;
    // 10 to 16 and 38 to 42 lie inside the table but have no text; -1 and 43 are its nearest
    // neighbours outside, and the thousands lie well beyond.
    for (int id : {10, 11, 12, 13, 14, 15, 16, 38, 39, 40, 41, 42, -1, 43, -1000, 1000}) {
        QVERIFY2(getString(id).isEmpty(), qPrintable(QString::number(id)));
        QVERIFY(defaultString(id).isEmpty());
    }
}

void TestStrings::englishNeedsNoFile_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("4") << 4;
    // The extreme value catches a range check that goes wrong through arithmetic on the number.
    QTest::newRow("most negative") << int(INT32_MIN);
}

void TestStrings::englishNeedsNoFile()
{
    QFETCH(int, language);
    DataDirFixture data;
    // Besides the real names, these include names that a lookup might build from an unknown
    // number. If any of them were read, "Translated" would show up.
    for (const char *name : {"lg_DE.txt", "lg_IT.txt", "lg_FR.txt", "lg_.txt", "lg_0.txt"})
        writeBytes(data.path(name), utf16File({"title", "2=Translated", "38=Extra"}));
    setInterfaceLanguage(language, data.dir());
    QCOMPARE(getString(Text::Done), QStringLiteral("Done"));
    // Id 38 has no English text but would take one from a file, so an empty result shows that none
    // was used.
    QCOMPARE(getString(38), QString());
    QVERIFY(translateString(Text::Done).isEmpty());
}

void TestStrings::missingLanguageFileGivesEnglish()
{
    DataDirFixture data;
    // Only an Italian file exists while German is selected, so a lookup that took any file it
    // found would fail.
    writeBytes(data.path("lg_IT.txt"), utf16File({"title", "2=Fine"}));
    setInterfaceLanguage(1, data.dir());
    // Runs over the gaps as well, where both sides are empty.
    for (int id = 0; id <= LastStringId; ++id)
        QCOMPARE(getString(id), defaultString(id));
}

void TestStrings::noDataDirectoryGivesEnglish()
{
    DataDirFixture data;
    writeBytes(data.path("lg_DE.txt"), utf16File({"title", "2=Fertig"}));
    setInterfaceLanguage(1, data.dir());
    // Shows first that the file works, so the English text after the folder is taken away is due
    // to the missing folder alone.
    QCOMPARE(getString(Text::Done), QStringLiteral("Fertig"));
    setInterfaceLanguage(1, QString());
    QCOMPARE(getString(Text::Done), QStringLiteral("Done"));
}

void TestStrings::entryRules_data()
{
    QTest::addColumn<QString>("units");  // the file after its byte-order mark
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    QTest::newRow("entry on the second line") << "title\r\n2=Fertig\r\n" << 2 << "Fertig";
    // The first line is the title and is not searched: an entry has to follow a line feed.
    QTest::newRow("entry on the first line") << "2=Fertig\r\n" << 2 << "Done";
    // The title may be empty, as its line feed is all that the next entry needs.
    QTest::newRow("first line after a title-less blank line") << "\r\n2=Fertig\r\n"
                                                              << 2 << "Fertig";
    // The id must match as a whole, from the line feed up to the '=', so "10=" is no match for 1.
    QTest::newRow("id 1 does not take the entry of 10") << "t\r\n10=Zehn\r\n" << 1 << "Cancel";
    QTest::newRow("id 10 does not take the entry of 1") << "t\r\n1=Eins\r\n" << 10 << "";
    QTest::newRow("id 1 finds its entry after the entry of 10") << "t\r\n10=Zehn\r\n1=Eins\r\n"
                                                                << 1 << "Eins";
    QTest::newRow("empty entry") << "t\r\n5=\r\n" << 5 << "Completed";
    QTest::newRow("first entry wins") << "t\r\n2=Erste\r\n2=Zweite\r\n" << 2 << "Erste";
    // The search ends at the first entry of an id even if that is empty, and an empty text falls
    // back to English.
    QTest::newRow("empty first entry wins over a later one") << "t\r\n2=\r\n2=Zweite\r\n"
                                                             << 2 << "Done";
    // A text counts only if a CR ends it; the end of the file or a bare LF does not.
    QTest::newRow("last line without CR") << "t\r\n3=Menü\r\n2=Fertig" << 2 << "Done";
    QTest::newRow("last line ending in LF only") << "t\r\n2=Fertig\n" << 2 << "Done";
    QTest::newRow("text keeps blanks and '='") << "t\r\n2= a = b \r\n" << 2 << " a = b ";
    QTest::newRow("comments and blank lines do nothing")
        << "title\r\n\r\n# 2=Nein\r\n;comment\r\n2=Fertig\r\n"
        << 2 << "Fertig";
    // The id is compared as plain digits directly after the line feed and directly before the '='.
    // "02", "+2" and a blank on either side therefore do not match 2.
    QTest::newRow("leading zero") << "t\r\n02=Fertig\r\n" << 2 << "Done";
    QTest::newRow("sign") << "t\r\n+2=Fertig\r\n" << 2 << "Done";
    QTest::newRow("blank before the id") << "t\r\n 2=Fertig\r\n" << 2 << "Done";
    QTest::newRow("blank before '='") << "t\r\n2 =Fertig\r\n" << 2 << "Done";
    QTest::newRow("id 38 has no English text but a translation") << "t\r\n38=Extra\r\n"
                                                                 << 38 << "Extra";
    // An entry starts after an LF and runs to the next CR. With LF line ends the text takes in the
    // following line; with CRs alone no entry ever starts.
    QTest::newRow("LF line ends run on to the next CR") << "t\n2=Fertig\n3=Menü\r\n"
                                                        << 2 << "Fertig\n3=Menü";
    QTest::newRow("only CRs") << "t\r2=Fertig\r3=Menü\r" << 2 << "Done";
    QTest::newRow("text of non-Latin units")
        << QString("t\r\n2=完了 ✓ 😀\r\n") << 2 << QString("完了 ✓ 😀");

    // The limit covers digits, '=' and text together: 1 + 1 + 256 and 2 + 1 + 255 both make 258
    // units and pass, while one more unit gives the English text.
    QTest::newRow("256 units for a one-digit id") << "t\r\n2=" + repeated('a', 256) + "\r\n"
                                                  << 2 << repeated('a', 256);
    QTest::newRow("257 units for a one-digit id") << "t\r\n2=" + repeated('a', 257) + "\r\n"
                                                  << 2 << "Done";
    QTest::newRow("255 units for a two-digit id") << "t\r\n22=" + repeated('b', 255) + "\r\n"
                                                  << 22 << repeated('b', 255);
    QTest::newRow("256 units for a two-digit id") << "t\r\n22=" + repeated('b', 256) + "\r\n"
                                                  << 22 << "Delete";
    // An over-long entry still ends the search, in the same way as an empty one.
    QTest::newRow("over-long first entry is not replaced by a later one")
        << "t\r\n2=" + repeated('a', 300) + "\r\n2=Fertig\r\n"
        << 2 << "Done";
    // The length limit applies to the entry itself, not to the lines that are passed on the way to
    // it.
    QTest::newRow("line of 10000 units before the entry") << "t\r\n" + repeated('x', 10000) +
            "\r\n2=Fertig\r\n" << 2 << "Fertig";
    QTest::newRow("entry of 10000 units") << "t\r\n2=" + repeated('x', 10000) + "\r\n"
                                          << 2 << "Done";

    // U+0000 ends the whole text, so this entry has lost its CR and is not used. The unit is added
    // as a QChar because a string literal would end at it.
    QTest::newRow("U+0000 inside the text") << QString("t\r\n2=Fer") + QChar(0) + "tig\r\n"
                                            << 2 << "Done";
    QTest::newRow("entries after a U+0000 are not read") << QString("t\r\n") + QChar(0) +
            "\r\n2=Fertig\r\n" << 2 << "Done";
    QTest::newRow("entries before a U+0000 are read") << QString("t\r\n2=Fertig\r\n") + QChar(0) +
            "\r\n3=Menü\r\n" << 2 << "Fertig";
}

void TestStrings::entryRules()
{
    QFETCH(QString, units);
    QFETCH(int, id);
    QFETCH(QString, expected);
    DataDirFixture data;
    writeGermanFile(data, units);
    setInterfaceLanguage(1, data.dir());
    QCOMPARE(getString(id), expected);
}

void TestStrings::oddFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");  // the text for Text::Done

    const QByteArray entries = utf16("title\r\n2=Fertig\r\n");
    QTest::newRow("empty file") << QByteArray() << "Done";
    QTest::newRow("byte-order mark only") << ByteOrderMark << "Done";
    QTest::newRow("one byte") << QByteArray("\n") << "Done";
    // The byte-order mark is optional: without one the bytes are still read as little-endian
    // UTF-16.
    QTest::newRow("no byte-order mark") << entries << "Fertig";
    QTest::newRow("odd byte count") << ByteOrderMark + entries + 'A' << "Fertig";
    // The single last byte is read as the unit U+000D, so it ends the entry as a full CR would.
    QTest::newRow("odd byte count cutting the last CR")
        << ByteOrderMark + utf16("t\r\n2=Fertig") + '\r' << "Fertig";
    // 15 bytes are seven units, "t", CR, LF, "2=Fe", and half of the "r". No CR follows, so the
    // cut text is not shown.
    QTest::newRow("odd byte count cutting the text")
        << ByteOrderMark + utf16("t\r\n2=Fertig").left(15) << "Done";
    // Two bytes make one unit, so "ti" becomes U+6974 and no line feed or "2=" is found.
    QTest::newRow("8-bit text") << QByteArray("title\r\n2=Fertig\r\n") << "Done";
    QTest::newRow("UTF-8 with its byte-order mark")
        << QByteArray("\xEF\xBB\xBFtitle\r\n2=Fertig\r\n") << "Done";
    // Each unit is written high byte first. Read as little-endian, a line feed becomes U+0A00, so
    // no entry starts.
    QByteArray bigEndian("\xFE\xFF", 2);
    for (const QChar c : QStringLiteral("title\r\n2=Fertig\r\n"))
        bigEndian.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    QTest::newRow("UTF-16 big-endian") << bigEndian << "Done";
    // The text ends at once, before the valid entries that follow.
    QTest::newRow("bytes 00 00 after the byte-order mark")
        << ByteOrderMark + QByteArray(2, '\0') + entries << "Done";
    QTest::newRow("only CR LF") << ByteOrderMark + utf16(QString(5000, '\r').replace("\r", "\r\n"))
                                << "Done";
    QTest::newRow("only LFs") << ByteOrderMark + utf16(QString(5000, '\n')) << "Done";
    QTest::newRow("only CRs") << ByteOrderMark + utf16(QString(5000, '\r')) << "Done";
}

void TestStrings::oddFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    DataDirFixture data;
    writeBytes(data.path("lg_DE.txt"), bytes);
    setInterfaceLanguage(1, data.dir());
    QCOMPARE(getString(Text::Done), expected);
    // No row has an entry for this id, so odd bytes must not turn up as its text either.
    QCOMPARE(getString(Text::Options), QStringLiteral("Options"));
}

void TestStrings::fileOverTheSizeLimitIsNotRead()
{
    DataDirFixture data;
    QByteArray bytes = utf16File({"title", "2=Fertig"});
    // Brings the file to two bytes over the limit. The valid entry stands at the start, so a
    // reader that merely cut the file off would still find it; the English text shows that the
    // file is refused as a whole.
    bytes.append(QByteArray(LanguageFileMaxBytes - bytes.size() + 2, 'x'));
    writeBytes(data.path("lg_DE.txt"), bytes);
    setInterfaceLanguage(1, data.dir());
    QCOMPARE(getString(Text::Done), QStringLiteral("Done"));
}

void TestStrings::fileJustUnderTheSizeLimitIsRead()
{
    DataDirFixture data;
    const QByteArray entry = utf16("\r\n2=Fertig\r\n");
    // The filler forms one long title line and the entry comes last, so it is found only if the
    // file is read to its end. The size is exactly the limit, which is still allowed. An odd limit
    // would shift the entry by one byte and make it unreadable.
    QByteArray bytes = ByteOrderMark + QByteArray(LanguageFileMaxBytes - 2 - entry.size(), 'x');
    bytes.append(entry);
    QCOMPARE(bytes.size(), LanguageFileMaxBytes);
    writeBytes(data.path("lg_DE.txt"), bytes);
    setInterfaceLanguage(1, data.dir());
    QCOMPARE(getString(Text::Done), QStringLiteral("Fertig"));
}

void TestStrings::directoryInPlaceOfTheFileGivesEnglish()
{
    DataDirFixture data;
    QVERIFY(QDir(data.dir()).mkdir("lg_FR.txt"));
    setInterfaceLanguage(3, data.dir());
    QCOMPARE(getString(Text::Done), QStringLiteral("Done"));
}

void TestStrings::fifoInPlaceOfTheFileGivesEnglishWithoutWaiting()
{
    DataDirFixture data;
    // Opening a FIFO for reading normally waits for a writer, and none comes here. A lookup that
    // simply opened the path would hang the test.
    makeNotAFile(data.path("lg_FR.txt"), NotAFile::Fifo);
    setInterfaceLanguage(3, data.dir());
    QCOMPARE(getString(Text::Done), QStringLiteral("Done"));
}

void TestStrings::everyLookupReadsTheFileAgain()
{
    DataDirFixture data;
    // The language is selected before its file exists, so nothing can be loaded at this point.
    // Each change to the file afterwards, even its removal, has to show in the next lookup.
    setInterfaceLanguage(2, data.dir());
    writeBytes(data.path("lg_IT.txt"), utf16File({"title", "2=Fine"}));
    QCOMPARE(getString(Text::Done), QStringLiteral("Fine"));
    writeBytes(data.path("lg_IT.txt"), utf16File({"title", "2=Chiudi"}));
    QCOMPARE(getString(Text::Done), QStringLiteral("Chiudi"));
    QVERIFY(QFile::remove(data.path("lg_IT.txt")));
    QCOMPARE(getString(Text::Done), QStringLiteral("Done"));
}

void TestStrings::eachLookupGivesItsOwnText()
{
    DataDirFixture data;
    writeBytes(data.path("lg_DE.txt"), utf16File({"title", "2=Fertig", "3=Menü"}));
    setInterfaceLanguage(1, data.dir());
    const QString first = getString(Text::Done);
    const QString second = getString(Text::Options);
    // A third lookup before the first two results are compared, so a buffer shared between calls
    // would show up as a changed text.
    QCOMPARE(translateString(Text::Options), QStringLiteral("Menü"));
    // A returned text is the caller's own copy: the next lookup does not change it.
    QCOMPARE(first, QStringLiteral("Fertig"));
    QCOMPARE(second, QStringLiteral("Menü"));
}

// Covers three ways to find nothing: no entry for the id, no data folder, and English as the
// language. Unlike getString(), the result does not fall back to the English text.
void TestStrings::translateStringIsEmptyWhenItFindsNothing()
{
    DataDirFixture data;
    writeBytes(data.path("lg_DE.txt"), utf16File({"title", "2=Fertig"}));
    setInterfaceLanguage(1, data.dir());
    QCOMPARE(translateString(Text::Done), QStringLiteral("Fertig"));
    QVERIFY(translateString(Text::Options).isEmpty());
    setInterfaceLanguage(1, QString());
    QVERIFY(translateString(Text::Done).isEmpty());
    setInterfaceLanguage(0, data.dir());
    QVERIFY(translateString(Text::Done).isEmpty());
}

void TestStrings::windowFormSetsTheTextProperty()
{
    DataDirFixture data;
    writeBytes(data.path("lg_FR.txt"), utf16File({"title", "2=Terminé"}));
    // A plain QObject is enough, as setting "text" on it creates a dynamic property; no real
    // window is needed.
    QObject window;
    getString(Text::Options, &window);
    QCOMPARE(window.property("text").toString(), QStringLiteral("Options"));
    setInterfaceLanguage(3, data.dir());
    getString(Text::Done, &window);
    QCOMPARE(window.property("text").toString(), QStringLiteral("Terminé"));
    // Id 12 is inside the table but has no text, so the property is emptied. Ids outside the table
    // leave it as it was, as the next test shows.
    getString(12, &window);
    QCOMPARE(window.property("text").toString(), QString());
    // A null window must be accepted; the check is that the call returns.
    getString(Text::Done, nullptr);
}

void TestStrings::windowFormLeavesTheTextForIdsOutsideTheTable_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("-1") << -1;
    QTest::newRow("43") << 43;
}

void TestStrings::windowFormLeavesTheTextForIdsOutsideTheTable()
{
    QFETCH(int, id);
    DataDirFixture data;
    QObject window;
    // A value set beforehand tells an untouched property from one that was set to an empty text.
    window.setProperty("text", QStringLiteral("kept"));
    getString(id, &window);
    QCOMPARE(window.property("text").toString(), QStringLiteral("kept"));
}

void TestStrings::countersInEnglish()
{
    DataDirFixture data;
    QCOMPARE(formatCounters(12, 345, 6), QStringLiteral("Items: 12  Completed: 345  (Today: 6)"));
    // Negative and largest values are shown as they are, without limits or grouping.
    QCOMPARE(formatCounters(-1, 0, INT32_MAX),
             QStringLiteral("Items: -1  Completed: 0  (Today: 2147483647)"));
}

// A translation is used only with exactly three plain %d, besides any "%%", which prints as one
// percent sign. Anything else gives the whole English line, because the format and the three
// integers passed to it would not agree.
void TestStrings::countersUseOnlyAUsableTranslation_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("shown");
    const QString english = QStringLiteral("Items: 1  Completed: 2  (Today: 3)");
    QTest::newRow("three %d and a %%") << "Offen %d, erledigt %d (heute %d) 100%%"
                                       << "Offen 1, erledigt 2 (heute 3) 100%";
    QTest::newRow("two %d") << "A %d B %d" << english;
    QTest::newRow("four %d") << "A %d B %d C %d D %d" << english;
    QTest::newRow("no conversion") << "Einträge" << english;
    // Here and in the next row there are three %d as well, so counting those alone would let the
    // extra conversion through. In printf formats %s reads through a pointer and %n writes through
    // one.
    QTest::newRow("a string conversion") << "%s %d %d %d" << english;
    QTest::newRow("a pointer conversion") << "%d %d %d %n" << english;
    // Refused although it would take an int: the rule is the exact form "%d".
    QTest::newRow("a width") << "%5d %d %d" << english;
    QTest::newRow("a lone % at the end") << "%d %d %d %" << english;
    QTest::newRow("%ld") << "%ld %d %d" << english;
}

void TestStrings::countersUseOnlyAUsableTranslation()
{
    QFETCH(QString, translation);
    QFETCH(QString, shown);
    DataDirFixture data;
    // 33 is the id of the counters format in the English table.
    writeBytes(data.path("lg_DE.txt"), utf16File({"title", "33=" + translation}));
    setInterfaceLanguage(1, data.dir());
    QCOMPARE(formatCounters(1, 2, 3), shown);
}

ZORVANE_TEST_MAIN_GUILESS(TestStrings)
#include "tst_strings.moc"
