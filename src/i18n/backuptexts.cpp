/*
 * Turns the outcome of a backup or restore into a sentence in the interface language. backupText()
 * picks the row by interfaceLanguage() and the column by the enumerator; filesNotCopiedText()
 * builds on it to choose between singular and plural. The texts are found by position alone, so
 * the enum and all four rows have to change together. Placeholders are left for the caller to
 * fill, except the count, which filesNotCopiedText() puts in itself.
 */
#include "i18n/backuptexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

// ProgressRestore is 14, so each row has 15 columns. One string too many in a row does not
// compile, but one too few does: the texts after the gap move up by one and the last column
// becomes a null pointer. Adjacent literals without a comma between them form one text, so a comma
// lost between two texts joins them and shifts the row in the same way.
constexpr std::size_t TextCount = std::size_t(BackupText::ProgressRestore) + 1;

using BackupTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of BackupText.
constexpr std::array<BackupTexts, 4> backupTexts {{
    {u"1 file could not be copied.", u"%1 files could not be copied.", u"Backup folder: %1",
     u"The replaced files are kept in: %1",
     u"The project list could not be saved first: the backup holds it as it was last saved.",
     u"The backup was cancelled and is not complete.",
     u"The backup could not be made. Nothing was changed in the backup folder.",
     u"The restore could not copy every file. Nothing was changed.",
     u"The restore was cancelled. Nothing was changed.",
     u"The restore could not put every file in place; it is finished at the next start.",
     u"A restore that was cut off has been finished.",
     u"A restore that was cut off has been undone. Nothing was changed.",
     u"A restore that was cut off could not be finished yet; it is tried again at the next "
     u"start.",
     u"Backing up your data...", u"Restoring your data..."},
    {u"1 Datei konnte nicht kopiert werden.", u"%1 Dateien konnten nicht kopiert werden.",
     u"Sicherungsordner: %1", u"Die ersetzten Dateien liegen in: %1",
     u"Die Projektliste konnte vorher nicht gespeichert werden: Die Sicherung enthält sie im "
     u"zuletzt gespeicherten Stand.",
     u"Die Sicherung wurde abgebrochen und ist unvollständig.",
     u"Die Sicherung konnte nicht erstellt werden. Im Sicherungsordner wurde nichts geändert.",
     u"Die Wiederherstellung konnte nicht alle Dateien kopieren. Es wurde nichts geändert.",
     u"Die Wiederherstellung wurde abgebrochen. Es wurde nichts geändert.",
     u"Die Wiederherstellung konnte nicht alle Dateien einsetzen; sie wird beim nächsten Start "
     u"abgeschlossen.",
     u"Eine unterbrochene Wiederherstellung wurde zu Ende geführt.",
     u"Eine unterbrochene Wiederherstellung wurde rückgängig gemacht. Es wurde nichts geändert.",
     u"Eine unterbrochene Wiederherstellung konnte noch nicht zu Ende geführt werden; beim "
     u"nächsten Start wird es erneut versucht.",
     u"Ihre Daten werden gesichert...", u"Ihre Daten werden wiederhergestellt..."},
    {u"Non è stato possibile copiare 1 file.", u"Non è stato possibile copiare %1 file.",
     u"Cartella di backup: %1", u"I file sostituiti sono conservati in: %1",
     u"Non è stato possibile salvare prima l'elenco dei progetti: il backup lo contiene come "
     u"salvato l'ultima volta.",
     u"Il backup è stato annullato e non è completo.",
     u"Non è stato possibile eseguire il backup. Nella cartella di backup non è stato modificato "
     u"nulla.",
     u"Il ripristino non ha potuto copiare tutti i file. Non è stato modificato nulla.",
     u"Il ripristino è stato annullato. Non è stato modificato nulla.",
     u"Il ripristino non ha potuto mettere a posto tutti i file; verrà completato al prossimo "
     u"avvio.",
     u"Un ripristino interrotto è stato completato.",
     u"Un ripristino interrotto è stato annullato. Non è stato modificato nulla.",
     u"Non è stato ancora possibile completare un ripristino interrotto; si riproverà al "
     u"prossimo avvio.",
     u"Backup dei dati in corso...", u"Ripristino dei dati in corso..."},
    {u"1 fichier n'a pas pu être copié.", u"%1 fichiers n'ont pas pu être copiés.",
     u"Dossier de sauvegarde : %1", u"Les fichiers remplacés sont conservés dans : %1",
     u"La liste des projets n'a pas pu être enregistrée avant : la sauvegarde la contient telle "
     u"qu'elle a été enregistrée la dernière fois.",
     u"La sauvegarde a été annulée et n'est pas complète.",
     u"La sauvegarde n'a pas pu être faite. Rien n'a été modifié dans le dossier de sauvegarde.",
     u"La restauration n'a pas pu copier tous les fichiers. Rien n'a été modifié.",
     u"La restauration a été annulée. Rien n'a été modifié.",
     u"La restauration n'a pas pu mettre tous les fichiers en place ; elle sera terminée au "
     u"prochain démarrage.",
     u"Une restauration interrompue a été menée à son terme.",
     u"Une restauration interrompue a été annulée. Rien n'a été modifié.",
     u"Une restauration interrompue n'a pas encore pu être menée à son terme ; ce sera réessayé "
     u"au prochain démarrage.",
     u"Sauvegarde de vos données...", u"Restauration de vos données..."},
}};

}  // namespace

// Hands out the text with any %1 still in it: BackupFolder in Italian gives "Cartella di backup:
// %1", and the caller adds the folder with arg().
QString backupText(BackupText text)
{
    const int language = interfaceLanguage();
    // The range test keeps the index inside the four rows: 2 picks Italian, while 0, 4 or -1 all
    // pick row 0.
    const BackupTexts &texts = backupTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(text)]);
}

// Zero takes the plural form, "0 files could not be copied."
QString filesNotCopiedText(int count)
{
    // The singular text has its 1 written out and holds no %1, so it is returned as it is; arg()
    // on it would find nothing to replace and print a warning.
    if (count == 1)
        return backupText(BackupText::OneFileNotCopied);
    return backupText(BackupText::FilesNotCopied).arg(count);
}
