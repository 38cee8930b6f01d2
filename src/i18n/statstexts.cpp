/*
 * Supplies the Statistics screen's labels and its dates in the interface language. languageRow()
 * is the shared step: it picks both the row of the text table and the locale for long dates, so
 * the two agree. Short dates are built by hand and depend on no locale.
 */
#include "i18n/statstexts.h"

#include "i18n/strings.h"

#include <QLocale>

#include <array>

namespace {

constexpr std::size_t TextCount = std::size_t(StatsText::WeeksChart) + 1;

using StatsTexts = std::array<const char16_t *, TextCount>;

// Maps a language outside 1 to 3 to row 0, English, so the result can index a four-element array
// unchecked.
int languageRow()
{
    const int language = interfaceLanguage();
    return language >= 1 && language <= 3 ? language : 0;
}

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of StatsText.
constexpr std::array<StatsTexts, 4> statsTexts {{
    {u"Statistics", u"All projects", u"Days", u"Weeks", u"Open", u"Completed", u"Archived",
     u"Counting\u2026 %1 of %2 projects", u"%1: %2 completed", u"Week of %1: %2 completed",
     u"Completions per day", u"Completions per week"},
    {u"Statistik", u"Alle Projekte", u"Tage", u"Wochen", u"Offen", u"Erledigt", u"Archiviert",
     u"Zähle\u2026 %1 von %2 Projekten", u"%1: %2 erledigt", u"Woche ab %1: %2 erledigt",
     u"Erledigt pro Tag", u"Erledigt pro Woche"},
    {u"Statistiche", u"Tutti i progetti", u"Giorni", u"Settimane", u"Aperti", u"Completati",
     u"Archiviati", u"Conteggio\u2026 %1 di %2 progetti", u"%1: %2 completati",
     u"Settimana dal %1: %2 completati", u"Completati al giorno", u"Completati a settimana"},
    {u"Statistiques", u"Tous les projets", u"Jours", u"Semaines", u"Ouverts", u"Terminés",
     u"Archivés", u"Comptage\u2026 %1 sur %2 projets", u"%1 : %2 terminés",
     u"Semaine du %1 : %2 terminés", u"Terminés par jour", u"Terminés par semaine"},
}};

QLocale languageLocale()
{
    // Same order as the rows of statsTexts; both are indexed by languageRow().
    static const QLocale::Language languages[] = {QLocale::English, QLocale::German,
                                                  QLocale::Italian, QLocale::French};
    // British English puts the day first, "4 March 2026", as the short date does; the American
    // form would put the month before it.
    return QLocale(languages[languageRow()],
                   languageRow() == 0 ? QLocale::UnitedKingdom : QLocale::AnyTerritory);
}

}  // namespace

QString statsText(StatsText text)
{
    return QString::fromUtf16(statsTexts[std::size_t(languageRow())][std::size_t(text)]);
}

// 4 March gives "4.3.", without leading zeros or the year.
QString statsShortDate(QDate date)
{
    // Every one of the four languages writes the day before the month.
    return QStringLiteral("%1.%2.").arg(date.day()).arg(date.month());
}

QString statsLongDate(QDate date)
{
    return languageLocale().toString(date, QLocale::LongFormat);
}
