#include "i18n/undotexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

constexpr std::size_t TextCount = std::size_t(UndoText::Edit) + 1;

using UndoTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of UndoText. Each names the
// action by its menu entry's word, so the user sees what will be taken back.
constexpr std::array<UndoTexts, 4> undoTexts {{
    {u"Undo Completed", u"Undo Move to End", u"Undo Archive", u"Undo Rename and move", u"Undo Add",
     u"Undo Edit"},
    {u"Rückgängig: Erledigt", u"Rückgängig: Ans Ende verschieben", u"Rückgängig: Archivieren",
     u"Rückgängig: Umbenennen und verschieben", u"Rückgängig: Hinzufügen",
     u"Rückgängig: Bearbeiten"},
    {u"Annulla: Completata", u"Annulla: Sposta in fondo", u"Annulla: Archivia",
     u"Annulla: Rinomina e sposta", u"Annulla: Aggiungi", u"Annulla: Modifica"},
    {u"Annuler\u00A0: Terminée", u"Annuler\u00A0: Déplacer à la fin", u"Annuler\u00A0: Archiver",
     u"Annuler\u00A0: Renommer et déplacer", u"Annuler\u00A0: Ajouter", u"Annuler\u00A0: Modifier"},
}};

}  // namespace

QString undoText(UndoText action)
{
    const int language = interfaceLanguage();
    const UndoTexts &texts = undoTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(action)]);
}
