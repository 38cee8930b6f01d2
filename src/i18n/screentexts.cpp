#include "i18n/screentexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

constexpr std::size_t TextCount = std::size_t(ScreenText::Donate) + 1;

using ScreenTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of ScreenText. The targets
// follow the label "Backup To:" and must fit the closed list at 100 %.
constexpr std::array<ScreenTexts, 4> screenTexts {{
    {u"To Storage Card", u"To Documents Folder", u"Long lists, a page at a time", u"Version: ",
     u"Credits", u"Donate"},
    {u"Speicherkarte", u"Ordner Dokumente", u"Lange Listen, seitenweise", u"Version: ",
     u"Danksagung", u"Spenden"},
    {u"Scheda di memoria", u"Cartella Documenti", u"Liste lunghe, a pagine", u"Versione: ",
     u"Ringraziamenti", u"Donazioni"},
    {u"Carte mémoire", u"Documents", u"Longues listes, par page", u"Version : ", u"Remerciements",
     u"Faire un don"},
}};

}  // namespace

QString screenText(ScreenText text)
{
    const int language = interfaceLanguage();
    const ScreenTexts &texts = screenTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(text)]);
}
