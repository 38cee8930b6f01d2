/*
 * Keeps at most one Qt translator installed in the running application and swaps it when another
 * language is asked for. The state in installed() both owns the translator and remembers its
 * language, so a repeated request returns early and installedQtTranslations() can answer from it.
 */
#include "i18n/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

struct QtTranslations {
    int language = 0;
    std::unique_ptr<QTranslator> translator;
};

QtTranslations &installed()
{
    static QtTranslations state;
    return state;
}

QLocale::Language qtLanguage(int language)
{
    switch (language) {
    case 1:
        return QLocale::German;
    case 2:
        return QLocale::Italian;
    case 3:
        return QLocale::French;
    default:
        return QLocale::English;
    }
}

}  // namespace

void installQtTranslations(int language)
{
    QCoreApplication *application = QCoreApplication::instance();
    // The class name is enough here: this library sees no Qt GUI module.
    if (application == nullptr || !application->inherits("QGuiApplication"))
        return;
    QtTranslations &state = installed();
    const QLocale::Language wanted = qtLanguage(language);
    // English counts as 0: Qt's source texts are English already, so a catalogue is only removed,
    // not loaded.
    const int shown = wanted == QLocale::English ? 0 : language;
    if (shown == state.language && (shown == 0 || state.translator))
        return;
    if (state.translator) {
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
    }
    // Stays 0 if the load below fails, so the next call for the same language tries again.
    state.language = 0;
    if (shown == 0)
        return;
    auto translator = std::make_unique<QTranslator>();
    // "qt_de" is Qt's catalogue of its modules' catalogues (qtbase_de among them).
    if (!translator->load(QLocale(wanted), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // The application keeps only a pointer, so the state has to own the translator while it is
    // installed.
    QCoreApplication::installTranslator(translator.get());
    state.translator = std::move(translator);
    state.language = shown;
}

int installedQtTranslations()
{
    return installed().language;
}
