/*
 * Turns a recurring item's period and the list's other labels into the interface language.
 * recurringText() picks a row by interfaceLanguage() and a column by the enumerator;
 * recurringPeriodWords() chooses one of those patterns and fills in its number or weekday names,
 * which come from Qt's locale data and not from the table. The language is read anew at each call,
 * so a string fetched earlier keeps its old language.
 */
#include "i18n/recurringtexts.h"

#include "i18n/strings.h"

#include <QLocale>
#include <QStringList>

#include <array>

namespace {

// NotSaved has the value 20, so a row holds 21 texts. An enumerator added after it would index
// past the row unless this line names the new last one; a row one text short still compiles and
// ends in a null pointer.
constexpr std::size_t TextCount = std::size_t(RecurringText::NotSaved) + 1;

using RecurringTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of RecurringText.
constexpr std::array<RecurringTexts, 4> recurringTexts {{
    {u"Recurring",
     u"Add",
     u"Change",
     u"Remove",
     u"Menu",
     u"No recurring items",
     u"Remove the recurring item \u201C%1\u201D?",
     u"Repeat",
     u"Every day",
     u"Every week on %1",
     u"Every month on day %1",
     u"Every month on its last day",
     u"Every %1 days",
     u"Every day",
     u"Every week",
     u"Every month",
     u"Every few days",
     u"On",
     u"Day of the month",
     u"Number of days",
     u"The recurring items could not be saved (%1)."},
    {u"Wiederkehrend",
     u"Hinzufügen",
     u"Ändern",
     u"Entfernen",
     u"Menü",
     u"Keine Einträge",
     u"Den wiederkehrenden Eintrag \u201E%1\u201C entfernen?",
     u"Wiederholen",
     u"Jeden Tag",
     u"Jede Woche am %1",
     u"Jeden Monat am %1.",
     u"Jeden Monat am letzten Tag",
     u"Alle %1 Tage",
     u"Jeden Tag",
     u"Jede Woche",
     u"Jeden Monat",
     u"Alle paar Tage",
     u"Am",
     u"Tag des Monats",
     u"Anzahl der Tage",
     u"Die wiederkehrenden Einträge konnten nicht gespeichert werden (%1)."},
    {u"Ricorrenti",
     u"Aggiungi",
     u"Modifica",
     u"Rimuovi",
     u"Menu",
     u"Nessuna voce",
     u"Rimuovere la voce ricorrente \u00AB%1\u00BB?",
     u"Ripeti",
     u"Ogni giorno",
     u"Ogni settimana il %1",
     u"Ogni mese il giorno %1",
     u"Ogni mese l\u2019ultimo giorno",
     u"Ogni %1 giorni",
     u"Ogni giorno",
     u"Ogni settimana",
     u"Ogni mese",
     u"Ogni tot giorni",
     u"Il",
     u"Giorno del mese",
     u"Numero di giorni",
     u"Impossibile salvare le voci ricorrenti (%1)."},
    {u"Récurrents",
     u"Ajouter",
     u"Modifier",
     u"Supprimer",
     u"Menu",
     u"Aucun élément",
     u"Supprimer l\u2019élément récurrent «\u00A0%1\u00A0»\u00A0?",
     u"Répéter",
     u"Chaque jour",
     u"Chaque semaine le %1",
     u"Chaque mois le %1",
     u"Chaque mois le dernier jour",
     u"Tous les %1 jours",
     u"Chaque jour",
     u"Chaque semaine",
     u"Chaque mois",
     u"Tous les quelques jours",
     u"Le",
     u"Jour du mois",
     u"Nombre de jours",
     u"Les éléments récurrents n\u2019ont pas pu être enregistrés (%1)."},
}};

// The language is named explicitly so that weekday names match the table's texts whatever the
// system locale is.
QLocale interfaceLocale()
{
    switch (interfaceLanguage()) {
    case 1:
        return QLocale(QLocale::German, QLocale::Germany);
    case 2:
        return QLocale(QLocale::Italian, QLocale::Italy);
    case 3:
        return QLocale(QLocale::French, QLocale::France);
    default:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

}  // namespace

QString recurringText(RecurringText text)
{
    const int language = interfaceLanguage();
    // The check keeps the index inside the four rows: a language of 7 or -1 reads row 0.
    const RecurringTexts &texts = recurringTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(text)]);
}

QString weekdayName(int day, bool shortName)
{
    return interfaceLocale().dayName(day, shortName ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString recurringPeriodWords(int every, unsigned weekdays, int number)
{
    switch (every) {
    case 1: {
        QStringList days;
        for (int day = 1; day <= 7; ++day) {
            // Bit day - 1 stands for the day: with weekdays 5 (bits 0 and 2) the loop collects
            // days 1 and 3, giving "Every week on Mon, Wed" in English.
            if (weekdays & (1u << (day - 1)))
                days.append(weekdayName(day, true));
        }
        return recurringText(RecurringText::EveryWeekOn).arg(days.join(QStringLiteral(", ")));
    }
    case 2:
        // 30 still names its day; 31 and above mean the last one.
        if (number >= 31)
            return recurringText(RecurringText::EveryMonthLastDay);
        return recurringText(RecurringText::EveryMonthOn).arg(number);
    case 3:
        // 10 gives "Every 10 days"; 1 or less leaves the switch for the plain "Every day" below,
        // as an unknown period does.
        if (number > 1)
            return recurringText(RecurringText::EveryDays).arg(number);
        break;
    default:
        break;
    }
    return recurringText(RecurringText::EveryDay);
}
