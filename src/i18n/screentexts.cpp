/*
 * Serves the fixed texts of the Backup and About screens from a table compiled in, one row per
 * language and one column per enumerator. The language is asked for on each call and not
 * remembered here, so a screen already showing a text has to fetch it again after a language
 * change.
 */
#include "i18n/screentexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

// CreditsText is 6, which makes seven texts a row. Neighbouring literals without a comma between
// them join into one element, as the credits do; a comma lost between two texts would merge them,
// move the later ones up and leave a null pointer at the row's end.
constexpr std::size_t TextCount = std::size_t(ScreenText::CreditsText) + 1;

using ScreenTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of ScreenText. The targets
// follow the label "Backup To:" and must fit the closed list at 100 %.
constexpr std::array<ScreenTexts, 4> screenTexts {{
    {u"To Storage Card", u"To Documents Folder", u"Long lists, a page at a time", u"Version: ",
     u"Credits", u"Donate",
     u"Many thanks to the originator of the long-list way of working on which Zorvane is "
     u"built: one long list, read a page at a time, acting on whatever stands out.\n\n"
     u"Its author explains the method, and how it grew, in their own books and writings; "
     u"look for long-list time management to read more about it."},
    {u"Speicherkarte", u"Ordner Dokumente", u"Lange Listen, seitenweise", u"Version: ",
     u"Danksagung", u"Spenden",
     u"Herzlichen Dank an die Person, auf deren Arbeitsweise mit der langen Liste Zorvane "
     u"aufbaut: eine lange Liste, seitenweise gelesen, und getan wird, was ins Auge "
     u"springt.\n\n"
     u"Wie die Methode geht und wie sie entstanden ist, steht in den eigenen Büchern und "
     u"Schriften dieser Person; wer mehr darüber lesen möchte, sucht nach Zeitmanagement "
     u"mit der langen Liste."},
    {u"Scheda di memoria", u"Cartella Documenti", u"Liste lunghe, a pagine", u"Versione: ",
     u"Ringraziamenti", u"Donazioni",
     u"Un grande grazie a chi ha ideato il metodo di lavoro a lista lunga su cui si basa "
     u"Zorvane: un\u2019unica lista lunga, letta una pagina alla volta, agendo su ciò che "
     u"salta all\u2019occhio.\n\n"
     u"Il metodo, e come è nato, è spiegato nei libri e negli scritti di chi l\u2019ha "
     u"ideato; per saperne di più, cercate la gestione del tempo a lista lunga."},
    {u"Carte mémoire", u"Documents", u"Longues listes, par page", u"Version : ", u"Remerciements",
     u"Faire un don",
     u"Un grand merci à qui a conçu la méthode de travail par longue liste sur laquelle repose "
     u"Zorvane\u00A0: une seule longue liste, lue une page à la fois, en agissant sur ce qui "
     u"ressort.\n\n"
     u"La méthode, et la façon dont elle est née, est expliquée dans les livres et les écrits "
     u"de son auteur\u00A0; cherchez la gestion du temps par longue liste pour en savoir plus."},
}};

}  // namespace

QString screenText(ScreenText text)
{
    const int language = interfaceLanguage();
    // Row 0 also serves a language the table has no row for: 2 reads the Italian row, 4 the
    // English one.
    const ScreenTexts &texts = screenTexts[language >= 1 && language <= 3 ? language : 0];
    // The enumerator is used as the index unchecked, so only the enum's own values may be passed.
    return QString::fromUtf16(texts[std::size_t(text)]);
}
