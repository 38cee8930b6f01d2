/*
 * Checks the built-in backup and restore texts in English, German, Italian and French, languages 0
 * to 3. setInterfaceLanguage chooses the language for the calls that follow, backupText returns a
 * text with its %1 still in place, and filesNotCopiedText returns one with the count filled in.
 * Sample rows compare exact wording, while a sweep over AllTexts checks that each text exists, is
 * unique and has the right placeholders.
 */
#include "i18n/backuptexts.h"
#include "i18n/strings.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QSet>

using namespace testsupport;

// Needed at global scope, where the macro specialises a Qt template, so that a test column can
// hold the enum.
Q_DECLARE_METATYPE(BackupText)

namespace {

// Written out by hand, so it does not grow with the enum: a text added there is swept only once it
// is listed here too.
constexpr BackupText AllTexts[] = {BackupText::OneFileNotCopied,
                                   BackupText::FilesNotCopied,
                                   BackupText::BackupFolder,
                                   BackupText::KeptFolder,
                                   BackupText::TableNotSaved,
                                   BackupText::BackupCancelled,
                                   BackupText::BackupNotChanged,
                                   BackupText::RestoreNotDone,
                                   BackupText::RestoreCancelled,
                                   BackupText::RestoreLeftForNextStart,
                                   BackupText::SettledRestoreFinished,
                                   BackupText::SettledRestoreUndone,
                                   BackupText::SettledRestoreIncomplete,
                                   BackupText::ProgressBackup,
                                   BackupText::ProgressRestore};

// The texts that take an argument: the same ones in every language.
bool takesAnArgument(BackupText text)
{
    // The singular text is not among these, since its wording already says one file. A new text
    // with a %1 must be added here, or the sweep reports it.
    return text == BackupText::FilesNotCopied || text == BackupText::BackupFolder ||
        text == BackupText::KeptFolder;
}

}  // namespace

class TestBackupTexts : public QObject {
    Q_OBJECT

private slots:
    void textFollowsTheLanguageWithoutAnyFile_data();
    void textFollowsTheLanguageWithoutAnyFile();
    void everyLanguageHasItsOwnTextWithTheSameArguments();
    void oneFileIsSaidInTheSingular();
};

void TestBackupTexts::textFollowsTheLanguageWithoutAnyFile_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<BackupText>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("English") << 0 << BackupText::RestoreCancelled
                             << "The restore was cancelled. Nothing was changed.";
    QTest::newRow("German") << 1 << BackupText::BackupFolder << "Sicherungsordner: %1";
    QTest::newRow("Italian") << 2 << BackupText::KeptFolder
                             << "I file sostituiti sono conservati in: %1";
    QTest::newRow("French") << 3 << BackupText::RestoreNotDone
                            << "La restauration n'a pas pu copier tous les fichiers. Rien n'a "
                               "été modifié.";
    // 4 and -1 lie just outside the range 0 to 3 on either side, and both fall back to English.
    QTest::newRow("4 is English") << 4 << BackupText::ProgressBackup << "Backing up your data...";
    QTest::newRow("-1 is English")
        << -1 << BackupText::FilesNotCopied << "%1 files could not be copied.";
}

void TestBackupTexts::textFollowsTheLanguageWithoutAnyFile()
{
    QFETCH(int, language);
    QFETCH(BackupText, text);
    QFETCH(QString, shown);
    DataDirFixture data;
    // The texts are built in: no language file is read.
    setInterfaceLanguage(language, QString());
    QCOMPARE(backupText(text), shown);
}

void TestBackupTexts::everyLanguageHasItsOwnTextWithTheSameArguments()
{
    DataDirFixture data;
    // Shared by all languages, not cleared for each: 15 texts in 4 languages must give 60
    // different strings. A text left in English in another language therefore fails, as do two
    // equal texts within one language.
    QSet<QString> seen;
    for (int language = 0; language <= 3; ++language) {
        setInterfaceLanguage(language, data.dir());
        for (const BackupText text : AllTexts) {
            const QString shown = backupText(text);
            // All checks sit in one loop, so the message has to say which language and which text
            // failed.
            const QString where =
                QStringLiteral("language %1, text %2").arg(language).arg(int(text));
            QVERIFY2(!shown.isEmpty() && !seen.contains(shown), qPrintable(where));
            QVERIFY2(shown.count(QStringLiteral("%1")) == (takesAnArgument(text) ? 1 : 0),
                     qPrintable(where));
            // A %2 would stay visible to the user, as no text takes a second argument.
            QVERIFY2(!shown.contains(QStringLiteral("%2")), qPrintable(where));
            seen.insert(shown);
        }
    }
}

void TestBackupTexts::oneFileIsSaidInTheSingular()
{
    DataDirFixture data;
    setInterfaceLanguage(0, data.dir());
    // One file needs its own sentence, because more than the number changes: in German, "Datei
    // konnte" becomes "Dateien konnten". From the plural text, 1 would give "1 files".
    QCOMPARE(filesNotCopiedText(1), QStringLiteral("1 file could not be copied."));
    QCOMPARE(filesNotCopiedText(3), QStringLiteral("3 files could not be copied."));
    setInterfaceLanguage(1, data.dir());
    QCOMPARE(filesNotCopiedText(1), QStringLiteral("1 Datei konnte nicht kopiert werden."));
    QCOMPARE(filesNotCopiedText(12), QStringLiteral("12 Dateien konnten nicht kopiert werden."));
}

ZORVANE_TEST_MAIN_GUILESS(TestBackupTexts)
#include "tst_backuptexts.moc"
