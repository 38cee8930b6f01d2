/*
 * Checks the message texts that are built into the program for English and the three translations.
 * The first test compares chosen texts word for word, the second goes through every message in
 * languages 0 to 3 and looks for empty, repeated or wrongly parameterised ones. Both select the
 * language with setInterfaceLanguage() and then ask messageText(), which takes the language from
 * that setting.
 */
#include "i18n/messagetexts.h"
#include "i18n/strings.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QSet>

using namespace testsupport;

// Needed for a MessageText to travel through a Qt Test data column as a QVariant.
Q_DECLARE_METATYPE(MessageText)

class TestMessageTexts : public QObject {
    Q_OBJECT

private slots:
    void textFollowsTheLanguageWithoutAnyFile_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<MessageText>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << 0 << MessageText::TableNotSaved
                                 << "The project table could not be saved.";
        QTest::newRow("German") << 1 << MessageText::TableNotSaved
                                << "Die Projekttabelle konnte nicht gespeichert werden.";
        QTest::newRow("Italian") << 2 << MessageText::DeleteToTrash
                                 << "I tre file vengono spostati nel cestino.";
        QTest::newRow("French") << 3 << MessageText::DeleteQuestion
                                << "Supprimer le projet « %1 » avec sa liste, son archive et "
                                   "son historique ?";
        // A language number outside 0 to 3 falls back to English.
        QTest::newRow("4 is English")
            << 4 << MessageText::DeleteQuestion
            << "Delete the project \"%1\" with its list, archive and history?";
    }

    void textFollowsTheLanguageWithoutAnyFile()
    {
        QFETCH(int, language);
        QFETCH(MessageText, text);
        QFETCH(QString, expected);
        DataDirFixture data;
        // The texts are built in: no language file is read.
        setInterfaceLanguage(language, QString());
        QCOMPARE(messageText(text), expected);
    }

    // Every text with its own wording, and its placeholders, in every language.
    void everyLanguageHasEveryTextWithItsPlaceholders()
    {
        DataDirFixture data;
        // Indexed by the value of MessageText, so a new text needs its number at the same
        // position. A 2 means that %1 and %2 each occur once and %3 does not.
        const int placeholderCount[] = {2, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0};
        // Kept across all languages, so a text left untranslated is found as a repeat of the
        // English one.
        QSet<QString> seen;
        for (int language = 0; language <= 3; ++language) {
            setInterfaceLanguage(language, data.dir());
            for (int id = 0; id < int(MessageText::Count); ++id) {
                const QString text = messageText(MessageText(id));
                const QString where = QStringLiteral("language %1, text %2").arg(language).arg(id);
                QVERIFY2(!text.isEmpty() && !seen.contains(text), qPrintable(where));
                // arg() replaces only the "%1" inside "%%1", so for n = 2 the text searched for is
                // "%2".
                for (int n = 1; n <= 3; ++n)
                    QVERIFY2(text.count(QStringLiteral("%%1").arg(n)) ==
                                 (n <= placeholderCount[id] ? 1 : 0),
                             qPrintable(where));
                seen.insert(text);
            }
            for (const FileProblem problem : {FileProblem::Folder, FileProblem::NotRegularFile,
                                              FileProblem::NoPermission, FileProblem::ReadFailed}) {
                const QString text = fileProblemText(problem);
                QVERIFY(!text.isEmpty() && !seen.contains(text));
                seen.insert(text);
            }
            // These two values have no text in any language, unlike the four problems above.
            QCOMPARE(fileProblemText(FileProblem::None), QString());
            QCOMPARE(fileProblemText(FileProblem::Missing), QString());
        }
        // Count is one past the last text and must give an empty string.
        QCOMPARE(messageText(MessageText::Count), QString());
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestMessageTexts)
#include "tst_messagetexts.moc"
