/*
 * Checks the undo texts by exact wording for a sample per language, then for being non-empty and
 * distinct. undoText takes no language, so each test calls setInterfaceLanguage before it asks for
 * a text.
 */
#include "i18n/strings.h"
#include "i18n/undotexts.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QSet>

using namespace testsupport;

// QTest stores column values as QVariant, so addColumn and QFETCH need this type registered before
// their use below.
Q_DECLARE_METATYPE(UndoText)

namespace {

// Kept by hand: an action left out here is skipped by the distinctness test.
constexpr UndoText AllTexts[] = {UndoText::Completed, UndoText::MoveToEnd, UndoText::Archive,
                                 UndoText::RenameAndMove, UndoText::Add};

}  // namespace

class TestUndoTexts : public QObject {
    Q_OBJECT

private slots:
    void textFollowsTheLanguageWithoutAnyFile_data();
    void textFollowsTheLanguageWithoutAnyFile();
    void everyLanguageHasItsOwnTextForEveryAction();
};

void TestUndoTexts::textFollowsTheLanguageWithoutAnyFile_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<UndoText>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << 0 << UndoText::Completed << "Undo Completed";
    QTest::newRow("German") << 1 << UndoText::MoveToEnd << "Rückgängig: Ans Ende verschieben";
    QTest::newRow("Italian") << 2 << UndoText::Archive << "Annulla: Archivia";
    // The space before the colon is a no-break one, and QCOMPARE would reject a plain space.
    QTest::newRow("French") << 3 << UndoText::RenameAndMove
                            << "Annuler\u00A0: Renommer et déplacer";
    QTest::newRow("4 is English") << 4 << UndoText::Add << "Undo Add";
}

void TestUndoTexts::textFollowsTheLanguageWithoutAnyFile()
{
    QFETCH(int, language);
    QFETCH(UndoText, action);
    QFETCH(QString, text);
    DataDirFixture data;
    // The texts are built in: no language file is read.
    setInterfaceLanguage(language, QString());
    QCOMPARE(undoText(action), text);
}

void TestUndoTexts::everyLanguageHasItsOwnTextForEveryAction()
{
    DataDirFixture data;
    QSet<QString> seen;
    // Stops at 3 because 4 gives English again, whose "Undo Add" would already be in the set.
    for (int language = 0; language <= 3; ++language) {
        setInterfaceLanguage(language, data.dir());
        for (const UndoText action : AllTexts) {
            const QString text = undoText(action);
            // The set spans languages as well as actions, so 4 languages times 5 actions must give
            // 20 different texts.
            QVERIFY2(!text.isEmpty() && !seen.contains(text),
                     qPrintable(
                         QStringLiteral("language %1, action %2").arg(language).arg(int(action))));
            seen.insert(text);
        }
    }
}

ZORVANE_TEST_MAIN_GUILESS(TestUndoTexts)
#include "tst_undotexts.moc"
