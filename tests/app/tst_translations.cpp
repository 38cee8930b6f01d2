/*
 * Checks that Qt's own texts follow the interface language number passed to setInterfaceLanguage:
 * the Yes and No captions of a real message box, and the key names in tooltip hints. The language
 * is state of the whole application, so each data row sets it and cleanup puts it back to 0.
 * Without Qt's German catalogue the whole suite is skipped.
 */
#include "i18n/qttranslations.h"
#include "i18n/strings.h"
#include "support/eventloop.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/kit/framebars.h"
#include "ui/kit/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>

using namespace testsupport;

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Debian's qt6-translations-l10n, which scripts/setup.sh installs.
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
    }

    // Qt Test calls this after each data row, so a row that fails midway does not pass its
    // language on to the next.
    void cleanup() { setInterfaceLanguage(0, QString()); }

    void messageBoxButtonsSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("English") << 0 << "&Yes"
                                 << "&No";
        QTest::newRow("German") << 1 << "&Ja"
                                << "&Nein";
        // The escape is an i with a grave accent. The ampersand marks the shortcut letter and is
        // part of what text() returns.
        QTest::newRow("Italian") << 2 << "&S\u00ec"
                                 << "&No";
        QTest::newRow("French") << 3 << "&Oui"
                                << "&Non";
        QTest::newRow("back to English") << 0 << "&Yes"
                                         << "&No";
    }

    // A real box, shown and answered with a click on No.
    void messageBoxButtonsSpeakTheInterfaceLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        DataDirFixture data;
        setInterfaceLanguage(language, data.dir());
        QCOMPARE(installedQtTranslations(), language);

        QString shownYes;
        QString shownNo;
        // Set up before showMessage, which returns only once the box has an answer.
        runOnceWhen(
            qApp, [] { return shownMessageBox() && shownMessageBox()->isVisible(); },
            [&] {
                QMessageBox *box = shownMessageBox();
                // The captions are only copied here and compared after the box closes: a failing
                // QCOMPARE would leave just this lambda, before the click, and the box would stay
                // open.
                shownYes = box->button(QMessageBox::Yes)->text();
                shownNo = box->button(QMessageBox::No)->text();
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            });
        const QMessageBox::StandardButton answer =
            showMessage(nullptr, QStringLiteral("Zorvane"), getString(Text::RestoreQuestion),
                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCOMPARE(answer, QMessageBox::No);
        QCOMPARE(shownYes, yes);
        QCOMPARE(shownNo, no);
    }

    // Every tooltip of the bars names its key as the desktop does, in the
    // interface language.
    void tooltipsNameTheirKeysInTheInterfaceLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("tip");
        QTest::newRow("English") << 0 << "Done (Ctrl+Q)";
        QTest::newRow("German") << 1 << "Done (Strg+Q)";
        QTest::newRow("French") << 3 << "Done (Ctrl+Q)";
    }

    void tooltipsNameTheirKeysInTheInterfaceLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, tip);
        setInterfaceLanguage(language, QString());
        // Only the key sequence is translated: with language 1, Ctrl+Q becomes Strg+Q, while the
        // text passed in stays "Done".
        QCOMPARE(withShortcutHint(QStringLiteral("Done"), QStringLiteral("Ctrl+Q")), tip);
    }
};

ZORVANE_TEST_MAIN_WIDGETS(TranslationsTest)
#include "tst_translations.moc"
