/*
 * Finds the interface text for an id: getString() takes the language file's entry when a language
 * above 0 is set and the entry is not empty, otherwise the built-in English one. The language and
 * its two folders live in one static state that the setters change and the lookups read, so
 * setInterfaceLanguage() has to run before translated texts are asked for. formatCounters() adds a
 * check of its own, since a translated format may not fit its three numbers.
 */
#include "i18n/strings.h"

#include "core/datapaths.h"
#include "core/log.h"
#include "i18n/languagefile.h"
#include "i18n/qttranslations.h"

#include <QLocale>
#include <QObject>
#include <QVariant>

#include <array>
#include <optional>

namespace {

// The built-in English texts; ids without a text of their own are empty.
constexpr std::array<const char16_t *, LastStringId + 1> defaultStrings = {
    u"OK",  // 0
    u"Cancel",
    u"Done",
    u"Options",
    u"Settings",
    u"Completed",  // 5
    u"Move to End",
    u"Archive",
    u"Mark for Review",
    u"No Projects",
    u"",  // 10
    u"",
    u"",
    u"",
    u"",
    u"",  // 15
    u"",
    u"About",
    u"Language:",
    u"Black Style:",
    u"On",  // 20
    u"Off",
    u"Delete",
    u"View Archive",
    u"Rename and move",
    u"Recurring List",  // 25
    u"Backup",
    u"Restore",
    u"Backup To:",
    u"Last Backup:",
    u"Backup finished.",  // 30
    u"Restore finished.",
    u"Restore will overwrite current data! Do you want to continue?",
    u"Items: %d  Completed: %d  (Today: %d)",
    u"View History",
    u"History",  // 35
    u"No items in Backlog updated - should items be marked for review?",
    u"Add",
    u"",
    u"",
    u"",  // 40
    u"",
    u"",
};

bool isStringId(StringId id)
{
    return id >= 0 && id <= LastStringId;
}

// Replaces each "%d" of format by the next of values and each "%%" by '%'.
// nullopt when format holds any other conversion or not exactly as many %d as values.
std::optional<QString> substituteIntegers(const QString &format, std::array<int, 3> values)
{
    QString result;
    std::size_t used = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%')) {
            result.append(format[i]);
            continue;
        }
        // A '%' at the very end has no next character; the null QChar matches neither case and the
        // format is rejected.
        const QChar next = i + 1 < format.size() ? format[i + 1] : QChar();
        if (next == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
        } else if (next == QLatin1Char('d') && used < values.size()) {
            result.append(QString::number(values[used++]));
        } else {
            return std::nullopt;
        }
        ++i;
    }
    // Too few %d also fail: "Items: %d" uses one of three values. A fourth %d has already been
    // rejected above.
    if (used != values.size())
        return std::nullopt;
    return result;
}

// The shipped folder has its own setter, so a change of language leaves it as it was.
struct InterfaceLanguage {
    int language = 0;
    QString folder;
    QString shippedFolder;
};

InterfaceLanguage &interfaceLanguageState()
{
    static InterfaceLanguage shown;
    return shown;
}

}  // namespace

QString defaultString(StringId id)
{
    if (!isStringId(id))
        return {};
    return QString::fromUtf16(defaultStrings[std::size_t(id)]);
}

void setInterfaceLanguage(int language, const QString &languageFolder)
{
    InterfaceLanguage &shown = interfaceLanguageState();
    shown.language = language;
    shown.folder = languageFolder;
    installQtTranslations(language);
}

void setShippedLanguageFolder(const QString &folder)
{
    interfaceLanguageState().shippedFolder = folder;
}

QString languageFileInUse(const QString &dataDir, int language)
{
    return languageFilePath(dataDir, interfaceLanguageState().shippedFolder, language);
}

int languageOfLocale(const QLocale &locale)
{
    // The languages come in the user's order of preference and the first one known wins: Spanish
    // before French gives 3, since Spanish is skipped.
    for (const QString &name : locale.uiLanguages()) {
        switch (QLocale(name).language()) {
        case QLocale::English:
            return 0;
        case QLocale::German:
            return 1;
        case QLocale::Italian:
            return 2;
        case QLocale::French:
            return 3;
        default:
            break;
        }
    }
    return 0;
}

int interfaceLanguage()
{
    return interfaceLanguageState().language;
}

QString translateString(StringId id)
{
    const InterfaceLanguage &shown = interfaceLanguageState();
    if (shown.folder.isEmpty())
        return {};
    const std::optional<ChosenLanguageFile> file =
        chooseLanguageFile(shown.folder, shown.shippedFolder, shown.language);
    if (!file)
        return {};
    return findLanguageEntry(languageFileText(file->bytes), id);
}

QString getString(StringId id)
{
    if (!isStringId(id))
        return {};
    if (interfaceLanguage() <= 0)
        return defaultString(id);
    QString translated = translateString(id);
    // An empty text counts as untranslated, whether no file was found or the entry came back
    // empty, so English shows instead of nothing.
    if (!translated.isEmpty())
        return translated;
    return defaultString(id);
}

void getString(StringId id, QObject *window)
{
    if (!isStringId(id) || window == nullptr)
        return;
    // Sets the text once; a later change of language does not reach the window until this is
    // called again.
    window->setProperty("text", getString(id));
}

QString formatCounters(int open, int completed, int today)
{
    const std::array<int, 3> values {open, completed, today};
    // 12, 5 and 2 give "Items: 12  Completed: 5  (Today: 2)" in English. The values go in by
    // position, so a translation has to name them in this order.
    if (const std::optional<QString> line = substituteIntegers(getString(Text::Counters), values))
        return *line;
    // The result is dereferenced unchecked: the built-in text must keep exactly three %d and no
    // other conversion.
    return *substituteIntegers(defaultString(Text::Counters), values);
}
