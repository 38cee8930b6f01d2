/*
 * Looks up the reason for a refused project name in a table built into the program, by language
 * for the row and by enumerator for the column. Nothing is cached, so each call follows the
 * language set at that moment.
 */
#include "i18n/refusalreasons.h"

#include "i18n/strings.h"

#include <array>

namespace {

// Seven texts a row, since NotCreated is 6; a new reason goes before it, at the same place in all
// four rows, or the later texts shift.
constexpr std::size_t ReasonCount = std::size_t(RefusalReason::NotCreated) + 1;

using ReasonTexts = std::array<const char16_t *, ReasonCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of RefusalReason.
constexpr std::array<ReasonTexts, 4> refusalTexts {{
    {u"Not allowed: < > : \" / \\ | ? *", u"No dot or blank at the end.", u"This name is reserved.",
     u"This project already exists.", u"No invisible characters.", u"No blank at the start.",
     u"The project could not be created."},
    {u"Nicht erlaubt: < > : \" / \\ | ? *", u"Endet auf Punkt oder Leerzeichen.",
     u"Dieser Name ist reserviert.", u"Dieses Projekt gibt es schon.",
     u"Keine unsichtbaren Zeichen.", u"Kein Leerzeichen am Anfang.",
     u"Anlegen ist fehlgeschlagen."},
    {u"Non ammessi: < > : \" / \\ | ? *", u"Niente punto o spazio alla fine.",
     u"Questo nome è riservato.", u"Questo progetto esiste già.", u"Niente caratteri invisibili.",
     u"Niente spazio all'inizio.", u"Impossibile creare il progetto."},
    {u"Interdits : < > : \" / \\ | ? *", u"Pas de point ni d'espace à la fin.",
     u"Ce nom est réservé.", u"Ce projet existe déjà.", u"Pas de caractères invisibles.",
     u"Pas d'espace au début.", u"Création du projet impossible."},
}};

}  // namespace

QString refusalText(RefusalReason reason)
{
    const int language = interfaceLanguage();
    // A language outside 1 to 3 takes the English row, so the index stays within the table.
    const ReasonTexts &texts = refusalTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(reason)]);
}
