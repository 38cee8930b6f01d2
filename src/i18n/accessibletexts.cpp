/*
 * Looks up short built-in phrases by interface language and enumerator. The language is asked anew
 * at each call, so a string already handed out keeps its old language after a switch.
 */
#include "i18n/accessibletexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

// Taken from the last enumerator: EditItem is 9, so each row holds 10 texts. A text appended after
// it needs this line changed too.
constexpr std::size_t TextCount = std::size_t(AccessibleText::EditItem) + 1;

using AccessibleTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of AccessibleText. The menu
// entry carries its mnemonic.
constexpr std::array<AccessibleTexts, 4> accessibleTexts {{
    {u"done", u"marked for review", u"marker", u"page %1 of %2", u"Show &Whole Text", u"Whole Text",
     u"Back", u"New project", u"New item", u"Edit item"},
    {u"erledigt", u"zur Durchsicht markiert", u"Markierung", u"Seite %1 von %2",
     u"&Ganzen Text zeigen", u"Ganzer Text", u"Zurück", u"Neues Projekt", u"Neuer Eintrag",
     u"Eintrag bearbeiten"},
    {u"fatto", u"da rivedere", u"segnalibro", u"pagina %1 di %2", u"Mostra &testo intero",
     u"Testo intero", u"Indietro", u"Nuovo progetto", u"Nuova voce", u"Modifica voce"},
    {u"fait", u"à revoir", u"marqueur", u"page %1 sur %2", u"Afficher le texte &entier",
     u"Texte entier", u"Retour", u"Nouveau projet", u"Nouvel élément", u"Modifier l’élément"},
}};

}  // namespace

QString accessibleText(AccessibleText text)
{
    const int language = interfaceLanguage();
    const AccessibleTexts &texts = accessibleTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(text)]);
}

QString pageOfText(int currentPage, int lastPage)
{
    // The first arg() fills %1 and the second %2, so their order matters. A single page, 0 of last
    // page 0, gives "page 1 of 1".
    return accessibleText(AccessibleText::PageOf).arg(currentPage + 1).arg(lastPage + 1);
}
