#include "i18n/backuptexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

constexpr std::size_t TextCount = std::size_t(BackupText::ProgressRestore) + 1;

using BackupTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of BackupText.
constexpr std::array<BackupTexts, 4> backupTexts {{
    {u"1 file could not be copied.", u"%1 files could not be copied.", u"Backup folder: %1",
     u"The replaced files are kept in: %1",
     u"The project list could not be saved first: the backup holds it as it was last saved.",
     u"The backup was cancelled and is not complete.",
     u"The restore could not copy every file. Nothing was changed.",
     u"The restore was cancelled. Nothing was changed.", u"Backing up your data...",
     u"Restoring your data..."},
    {u"1 Datei konnte nicht kopiert werden.", u"%1 Dateien konnten nicht kopiert werden.",
     u"Sicherungsordner: %1", u"Die ersetzten Dateien liegen in: %1",
     u"Die Projektliste konnte vorher nicht gespeichert werden: Die Sicherung enthält sie im "
     u"zuletzt gespeicherten Stand.",
     u"Die Sicherung wurde abgebrochen und ist unvollständig.",
     u"Die Wiederherstellung konnte nicht alle Dateien kopieren. Es wurde nichts geändert.",
     u"Die Wiederherstellung wurde abgebrochen. Es wurde nichts geändert.",
     u"Ihre Daten werden gesichert...", u"Ihre Daten werden wiederhergestellt..."},
    {u"Non è stato possibile copiare 1 file.", u"Non è stato possibile copiare %1 file.",
     u"Cartella di backup: %1", u"I file sostituiti sono conservati in: %1",
     u"Non è stato possibile salvare prima l'elenco dei progetti: il backup lo contiene come "
     u"salvato l'ultima volta.",
     u"Il backup è stato annullato e non è completo.",
     u"Il ripristino non ha potuto copiare tutti i file. Non è stato modificato nulla.",
     u"Il ripristino è stato annullato. Non è stato modificato nulla.",
     u"Backup dei dati in corso...", u"Ripristino dei dati in corso..."},
    {u"1 fichier n'a pas pu être copié.", u"%1 fichiers n'ont pas pu être copiés.",
     u"Dossier de sauvegarde : %1", u"Les fichiers remplacés sont conservés dans : %1",
     u"La liste des projets n'a pas pu être enregistrée avant : la sauvegarde la contient telle "
     u"qu'elle a été enregistrée la dernière fois.",
     u"La sauvegarde a été annulée et n'est pas complète.",
     u"La restauration n'a pas pu copier tous les fichiers. Rien n'a été modifié.",
     u"La restauration a été annulée. Rien n'a été modifié.", u"Sauvegarde de vos données...",
     u"Restauration de vos données..."},
}};

}  // namespace

QString backupText(BackupText text)
{
    const int language = interfaceLanguage();
    const BackupTexts &texts = backupTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(text)]);
}

QString filesNotCopiedText(int count)
{
    if (count == 1)
        return backupText(BackupText::OneFileNotCopied);
    return backupText(BackupText::FilesNotCopied).arg(count);
}
