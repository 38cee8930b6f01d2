/*
 * Checks the built-in reasons for refusing a project name or its creation. One test compares
 * sample texts per language, the other makes sure that no reason is empty or shares its wording
 * with another reason or language. In both, setInterfaceLanguage() has to come before
 * refusalText(), which has no language parameter.
 */
#include "i18n/refusalreasons.h"
#include "i18n/strings.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QSet>

using namespace testsupport;

Q_DECLARE_METATYPE(RefusalReason)

namespace {

// Listed by hand, so a new reason is covered by the loop below only once it is added here.
constexpr RefusalReason AllReasons[] = {
    RefusalReason::InvalidCharacter, RefusalReason::BadEnding,          RefusalReason::Reserved,
    RefusalReason::AlreadyExists,    RefusalReason::InvisibleCharacter, RefusalReason::LeadingBlank,
    RefusalReason::NotCreated};

}  // namespace

class TestRefusalReasons : public QObject {
    Q_OBJECT

private slots:
    void reasonFollowsTheLanguageWithoutAnyFile_data();
    void reasonFollowsTheLanguageWithoutAnyFile();
    void everyLanguageHasItsOwnTextForEveryReason();
};

void TestRefusalReasons::reasonFollowsTheLanguageWithoutAnyFile_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<RefusalReason>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << 0 << RefusalReason::NotCreated
                             << "The project could not be created.";
    QTest::newRow("German") << 1 << RefusalReason::NotCreated << "Anlegen ist fehlgeschlagen.";
    QTest::newRow("Italian") << 2 << RefusalReason::InvalidCharacter
                             << "Non ammessi: < > : \" / \\ | ? *";
    QTest::newRow("French") << 3 << RefusalReason::BadEnding
                            << "Pas de point ni d'espace à la fin.";
    QTest::newRow("4 is English") << 4 << RefusalReason::Reserved << "This name is reserved.";
    // Numbers below the range give English just as those above it do, so a negative number must
    // not be used as an index.
    QTest::newRow("-1 is English")
        << -1 << RefusalReason::AlreadyExists << "This project already exists.";
}

void TestRefusalReasons::reasonFollowsTheLanguageWithoutAnyFile()
{
    QFETCH(int, language);
    QFETCH(RefusalReason, reason);
    QFETCH(QString, text);
    DataDirFixture data;
    // The reasons are built in: no language file is read.
    setInterfaceLanguage(language, QString());
    QCOMPARE(refusalText(reason), text);
}

void TestRefusalReasons::everyLanguageHasItsOwnTextForEveryReason()
{
    DataDirFixture data;
    // One set serves all four languages: a German reason equal to its English text fails too, not
    // just two equal reasons within one language.
    QSet<QString> seen;
    for (int language = 0; language <= 3; ++language) {
        setInterfaceLanguage(language, data.dir());
        for (const RefusalReason reason : AllReasons) {
            const QString text = refusalText(reason);
            // The message names the language and the reason's number, since the loops run inside a
            // single test without data rows.
            QVERIFY2(!text.isEmpty() && !seen.contains(text),
                     qPrintable(
                         QStringLiteral("language %1, reason %2").arg(language).arg(int(reason))));
            seen.insert(text);
        }
    }
}

ZORVANE_TEST_MAIN_GUILESS(TestRefusalReasons)
#include "tst_refusalreasons.moc"
