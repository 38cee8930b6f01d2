/*
 * Supplies the longer messages about the project table, the settings, deleting a project and
 * archiving an item, plus short phrases that name a file problem. Two tables stand side by side,
 * one read by messageText() and one by fileProblemText(), and both take their row from
 * languageRow(). Columns are matched by position: to the enumerators of MessageText in the first
 * table, to the cases of a switch in the second. The language is read at each call and nothing is
 * cached, so the next lookup after a language switch already uses the new one.
 */
#include "i18n/messagetexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

// Count stands after the real texts and so gives the row length without naming the last one: a new
// enumerator placed before it widens all four rows by itself. The compiler does not ask for the
// new strings, though; a row left short ends in a null pointer, and an enumerator put in the
// middle shifts the meaning of the columns behind it until each row gets its string at the same
// place.
constexpr std::size_t TextCount = std::size_t(MessageText::Count);

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of MessageText.
constexpr std::array<std::array<const char16_t *, TextCount>, 4> messageTexts {{
    {
        u"The project table could not be read (%1):\n%2\n\nIt will not be overwritten. "
        u"Projects and counters changed in this session are not kept.",
        u"The project table could not be saved.",
        u"The settings could not be stored:\n%1\n\nLanguage, style and window size are kept "
        u"only until Zorvane closes.",
        u"Delete the project \"%1\" with its list, archive and history?",
        u"The three files are moved to the trash.",
        u"There is no trash here: the three files are deleted for good.",
        u"Delete the project \"%1\" with its list, archive, history and recurring items?",
        u"The four files are moved to the trash.",
        u"There is no trash here: the four files are deleted for good.",
        u"The item could not be written to the archive. It stays in the list as it was.",
        u"The item's line could not be written to the history. It stays in the list as it was.",
        u"The item was archived, but its lines could not be written to the history.",
    },
    {
        u"Die Projekttabelle konnte nicht gelesen werden (%1):\n%2\n\nSie wird nicht "
        u"überschrieben. In dieser Sitzung geänderte Projekte und Zähler werden nicht behalten.",
        u"Die Projekttabelle konnte nicht gespeichert werden.",
        u"Die Einstellungen konnten nicht gespeichert werden:\n%1\n\nSprache, Stil und "
        u"Fenstergröße gelten nur, bis Zorvane geschlossen wird.",
        u"Das Projekt \"%1\" mit Liste, Archiv und Verlauf löschen?",
        u"Die drei Dateien werden in den Papierkorb verschoben.",
        u"Hier gibt es keinen Papierkorb: Die drei Dateien werden endgültig gelöscht.",
        u"Das Projekt \"%1\" mit Liste, Archiv, Verlauf und wiederkehrenden Einträgen löschen?",
        u"Die vier Dateien werden in den Papierkorb verschoben.",
        u"Hier gibt es keinen Papierkorb: Die vier Dateien werden endgültig gelöscht.",
        u"Die Aufgabe konnte nicht ins Archiv geschrieben werden. Sie bleibt unverändert in "
        u"der Liste.",
        u"Die Zeile der Aufgabe konnte nicht in den Verlauf geschrieben werden. Sie bleibt "
        u"unverändert in der Liste.",
        u"Die Aufgabe wurde archiviert, aber ihre Zeilen konnten nicht in den Verlauf "
        u"geschrieben werden.",
    },
    {
        u"Impossibile leggere la tabella dei progetti (%1):\n%2\n\nNon verrà sovrascritta. I "
        u"progetti e i contatori modificati in questa sessione non verranno conservati.",
        u"Impossibile salvare la tabella dei progetti.",
        u"Impossibile salvare le impostazioni:\n%1\n\nLingua, stile e dimensioni della finestra "
        u"valgono solo fino alla chiusura di Zorvane.",
        u"Eliminare il progetto \"%1\" con la sua lista, l'archivio e la cronologia?",
        u"I tre file vengono spostati nel cestino.",
        u"Qui non c'è un cestino: i tre file vengono eliminati definitivamente.",
        u"Eliminare il progetto \"%1\" con la sua lista, l'archivio, la cronologia e le voci "
        u"ricorrenti?",
        u"I quattro file vengono spostati nel cestino.",
        u"Qui non c'è un cestino: i quattro file vengono eliminati definitivamente.",
        u"Impossibile scrivere l'attività nell'archivio. Resta nella lista così com'era.",
        u"Impossibile scrivere la riga dell'attività nella cronologia. Resta nella lista così "
        u"com'era.",
        u"L'attività è stata archiviata, ma non è stato possibile scriverne le righe nella "
        u"cronologia.",
    },
    {
        u"Impossible de lire la table des projets (%1) :\n%2\n\nElle ne sera pas écrasée. Les "
        u"projets et compteurs modifiés pendant cette session ne seront pas conservés.",
        u"Impossible d'enregistrer la table des projets.",
        u"Impossible d'enregistrer les paramètres :\n%1\n\nLa langue, le style et la taille de "
        u"la fenêtre ne valent que jusqu'à la fermeture de Zorvane.",
        u"Supprimer le projet « %1 » avec sa liste, son archive et son historique ?",
        u"Les trois fichiers sont placés dans la corbeille.",
        u"Il n'y a pas de corbeille ici : les trois fichiers sont supprimés définitivement.",
        u"Supprimer le projet « %1 » avec sa liste, son archive, son historique et ses éléments "
        u"récurrents ?",
        u"Les quatre fichiers sont placés dans la corbeille.",
        u"Il n'y a pas de corbeille ici : les quatre fichiers sont supprimés définitivement.",
        u"Impossible d'écrire la tâche dans les archives. Elle reste dans la liste telle quelle.",
        u"Impossible d'écrire la ligne de la tâche dans l'historique. Elle reste dans la liste "
        u"telle quelle.",
        u"La tâche a été archivée, mais ses lignes n'ont pas pu être écrites dans l'historique.",
    },
}};

// Folder, NotRegularFile, NoPermission, ReadFailed, per language.
constexpr std::array<std::array<const char16_t *, 4>, 4> problemTexts {{
    {u"it is a folder", u"it is not a regular file", u"permission denied", u"a read error"},
    {u"es ist ein Ordner", u"es ist keine normale Datei", u"Zugriff verweigert", u"ein Lesefehler"},
    {u"è una cartella", u"non è un file normale", u"permesso negato", u"un errore di lettura"},
    {u"c'est un dossier", u"ce n'est pas un fichier ordinaire", u"permission refusée",
     u"une erreur de lecture"},
}};

// Both lookups go through here, so a message and the file problem named in it come out in the same
// language. Any value outside 1 to 3, negative ones included, becomes row 0 before the conversion
// to an unsigned index; a -1 converted directly would be a huge index.
std::size_t languageRow()
{
    const int language = interfaceLanguage();
    return language >= 1 && language <= 3 ? std::size_t(language) : 0;
}

}  // namespace

// Returns the text with its placeholders unfilled. The unreadable-table message takes two, %1 in
// the brackets and %2 on the line below; passing both strings in one arg(a, b) call keeps a "%2"
// inside the first value from being replaced by the second.
QString messageText(MessageText text)
{
    // Count is one past the last column, so using it as an index would read beyond the row; it
    // yields an empty string instead.
    if (text == MessageText::Count)
        return {};
    return QString::fromUtf16(messageTexts[languageRow()][std::size_t(text)]);
}

// Gives a lower-case phrase meant to stand inside a sentence, not a full message. An empty result
// means there is no wording for the problem, so a caller that puts it in brackets has to expect
// nothing between them.
QString fileProblemText(FileProblem problem)
{
    // The numbers set below must follow the column order of problemTexts. A value without a case
    // would keep this 0 and read as "it is a folder", so a new FileProblem needs its own case as
    // well as a fifth string in each row and a wider inner array.
    std::size_t column = 0;
    switch (problem) {
    case FileProblem::None:
    case FileProblem::Missing:
        return {};
    case FileProblem::Folder:
        column = 0;
        break;
    case FileProblem::NotRegularFile:
        column = 1;
        break;
    case FileProblem::NoPermission:
        column = 2;
        break;
    case FileProblem::ReadFailed:
        column = 3;
        break;
    }
    // For example, NoPermission sets column 2, and with language 1 this reads row 1: "Zugriff
    // verweigert".
    return QString::fromUtf16(problemTexts[languageRow()][column]);
}
