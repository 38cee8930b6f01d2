#include "i18n/findtexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

constexpr std::size_t TextCount = std::size_t(FindText::Reading) + 1;

using FindTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of FindText. "list" and
// "archive" follow the project's name on a found line's row, so they are
// written as a word in running text is.
constexpr std::array<FindTexts, 4> findTexts {{
    {u"Find", u"list", u"archive", u"Nothing found", u"Reading the lists\u2026 %1\u00A0%"},
    {u"Suchen", u"Liste", u"Archiv", u"Nichts gefunden", u"Listen werden gelesen\u2026 %1\u00A0%"},
    {u"Cerca", u"elenco", u"archivio", u"Nessun risultato",
     u"Lettura degli elenchi\u2026 %1\u00A0%"},
    {u"Rechercher", u"liste", u"archive", u"Aucun résultat", u"Lecture des listes\u2026 %1\u00A0%"},
}};

}  // namespace

QString findText(FindText text)
{
    const int language = interfaceLanguage();
    const FindTexts &texts = findTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(text)]);
}
