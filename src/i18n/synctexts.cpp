/*
 * Finds the built-in text for a sync message in a constant table, first by interface language and
 * then by message. The language is read on each call, so a changed setting shows in the next text.
 * A %1 in the result is still unfilled.
 */
#include "i18n/synctexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

// Taken from the last enumerator, here 4 + 1 = 5. A value added after CopyNotMerged must be named
// here instead, and a row with too few texts still compiles, leaving null pointers at its end.
constexpr std::size_t TextCount = std::size_t(SyncText::CopyNotMerged) + 1;

using SyncTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of SyncText.
constexpr std::array<SyncTexts, 4> syncTexts {{
    {u"Changes from another machine were merged.", u"Kept twice, marked for review: %1",
     u"A conflict copy was merged and moved to the trash: %1",
     u"A conflict copy was merged; with no trash it stays: %1",
     u"A conflict copy could not be merged and stays: %1"},
    {u"Änderungen von einem anderen Rechner wurden übernommen.",
     u"Doppelt behalten, zur Prüfung markiert: %1",
     u"Eine Konfliktkopie wurde übernommen und in den Papierkorb gelegt: %1",
     u"Eine Konfliktkopie wurde übernommen; ohne Papierkorb bleibt sie liegen: %1",
     u"Eine Konfliktkopie konnte nicht übernommen werden und bleibt liegen: %1"},
    {u"Le modifiche da un altro computer sono state unite.",
     u"Tenuta due volte, segnata da rivedere: %1",
     u"Una copia in conflitto è stata unita e spostata nel cestino: %1",
     u"Una copia in conflitto è stata unita; senza cestino resta dov'è: %1",
     u"Impossibile unire una copia in conflitto, resta dov'è: %1"},
    {u"Les modifications d'un autre ordinateur ont été fusionnées.",
     u"Gardée en double, marquée à revoir\u00A0: %1",
     u"Une copie en conflit a été fusionnée et mise à la corbeille\u00A0: %1",
     u"Une copie en conflit a été fusionnée\u00A0; sans corbeille, elle reste\u00A0: %1",
     u"Une copie en conflit n'a pas pu être fusionnée et reste\u00A0: %1"},
}};

}  // namespace

QString syncText(SyncText text)
{
    const int language = interfaceLanguage();
    // Any number outside 1 to 3, such as -1 or 7, reads row 0, which keeps the index inside the
    // table.
    const SyncTexts &texts = syncTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(text)]);
}
