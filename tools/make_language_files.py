#!/usr/bin/env python3
"""Writes data/lg_DE.txt, lg_IT.txt and lg_FR.txt from the tables below.

Each file is UTF-16LE with a byte-order mark and CR LF line ends; its first line
is a title (never an entry), then one "id=text" line for every text of the
program's English table. Text 33 is a format: it keeps its three %d in order.
Run from anywhere: python3 tools/make_language_files.py
"""

import pathlib

NBSP = "\u00a0"  # French puts a no-break space before : ! ? and inside guillemets

GERMAN = {
    0: "OK",
    1: "Abbrechen",
    2: "Fertig",
    3: "Optionen",
    4: "Einstellungen",
    5: "Erledigt",
    6: "Ans Ende verschieben",
    7: "Archiv",
    8: "Zur Durchsicht markieren",
    9: "Keine Projekte",
    17: "Info",
    18: "Sprache:",
    19: "Schwarzes Design:",
    20: "Ein",
    21: "Aus",
    22: "Löschen",
    23: "Archiv anzeigen",
    24: "Umbenennen und verschieben",
    25: "Wiederkehrende Liste",
    26: "Sicherung",
    27: "Wiederherstellen",
    28: "Sichern auf:",
    29: "Letzte Sicherung:",
    30: "Sicherung abgeschlossen.",
    31: "Wiederherstellung abgeschlossen.",
    32: "Die Wiederherstellung überschreibt die aktuellen Daten! Möchten Sie fortfahren?",
    33: "Aufgaben: %d  Erledigt: %d  (Heute: %d)",
    34: "Verlauf anzeigen",
    35: "Verlauf",
    36: "Keine Aufgaben im Rückstand bearbeitet – sollen sie zur Durchsicht markiert werden?",
    37: "Neu",
}

ITALIAN = {
    0: "OK",
    1: "Annulla",
    2: "Fine",
    3: "Opzioni",
    4: "Impostazioni",
    5: "Completata",
    6: "Sposta in fondo",
    7: "Archivio",
    8: "Segna da rivedere",
    9: "Nessun progetto",
    17: "Informazioni",
    18: "Lingua:",
    19: "Stile nero:",
    20: "Attivo",
    21: "Disattivo",
    22: "Elimina",
    23: "Mostra archivio",
    24: "Rinomina e sposta",
    25: "Lista ricorrente",
    26: "Backup",
    27: "Ripristina",
    28: "Backup su:",
    29: "Ultimo backup:",
    30: "Backup completato.",
    31: "Ripristino completato.",
    32: "Il ripristino sovrascriverà i dati attuali! Continuare?",
    33: "Attività: %d  Completate: %d  (Oggi: %d)",
    34: "Mostra cronologia",
    35: "Cronologia",
    36: "Nessuna attività arretrata è stata aggiornata: segnare le attività da rivedere?",
    37: "Aggiungi",
}

FRENCH = {
    0: "OK",
    1: "Annuler",
    2: "Terminé",
    3: "Options",
    4: "Paramètres",
    5: "Terminée",
    6: "Déplacer à la fin",
    7: "Archives",
    8: "Marquer à revoir",
    9: "Aucun projet",
    17: "À propos",
    18: f"Langue{NBSP}:",
    19: f"Style noir{NBSP}:",
    20: "Activé",
    21: "Désactivé",
    22: "Supprimer",
    23: "Voir les archives",
    24: "Renommer et déplacer",
    25: "Liste récurrente",
    26: "Sauvegarde",
    27: "Restaurer",
    28: f"Sauvegarder vers{NBSP}:",
    29: f"Dernière sauvegarde{NBSP}:",
    30: "Sauvegarde terminée.",
    31: "Restauration terminée.",
    32: f"La restauration va écraser les données actuelles{NBSP}! Voulez-vous continuer{NBSP}?",
    33: f"Tâches{NBSP}: %d  Terminées{NBSP}: %d  (Aujourd’hui{NBSP}: %d)",
    34: "Voir l’historique",
    35: "Historique",
    36: f"Aucune tâche en attente n’a été traitée{NBSP}: faut-il marquer les tâches à revoir{NBSP}?",
    37: "Ajouter",
}

FILES = {
    "lg_DE.txt": ("Zorvane - Deutsch", GERMAN),
    "lg_IT.txt": ("Zorvane - Italiano", ITALIAN),
    "lg_FR.txt": ("Zorvane - Français", FRENCH),
}


def file_text(title, entries):
    lines = [title] + [f"{key}={text}" for key, text in sorted(entries.items())]
    return "".join(line + "\r\n" for line in lines)


def main():
    data = pathlib.Path(__file__).resolve().parent.parent / "data"
    for name, (title, entries) in FILES.items():
        for key, text in entries.items():
            assert text and "\r" not in text and "\n" not in text, (name, key)
            assert len(str(key)) + 1 + len(text) <= 258, (name, key)
        assert entries[33].count("%") == 3 and entries[33].count("%d") == 3, name
        (data / name).write_bytes(b"\xff\xfe" + file_text(title, entries).encode("utf-16-le"))


if __name__ == "__main__":
    main()
