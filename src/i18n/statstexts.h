#pragma once

#include <QDate>
#include <QString>

// The texts of the Statistics screen: its menu entry and title, the switch
// between days and weeks, the totals, the wait while it counts, and what a
// screen reader hears of a bar. Keep the order: the text tables are laid out
// by it.
enum class StatsText {
    Statistics,
    AllProjects,
    Days,
    Weeks,
    Open,
    Completed,
    Archived,
    Counting,  // %1 projects counted of %2
    DayBar,  // %1 the day, %2 the completions
    WeekBar,  // %1 the week's Monday, %2 the completions
    DaysChart,  // the chart's name
    WeeksChart,
};

// In the current language (interfaceLanguage() 1 German, 2 Italian, 3 French,
// any other English). Built in, like Find's texts: the language files hold
// only the interface texts.
QString statsText(StatsText text);

// A day as a bar's label shows it ("4.3."), in the order the language writes a date.
QString statsShortDate(QDate date);
// A day as a screen reader says it ("Wednesday, 4 March 2026"), in the interface language.
QString statsLongDate(QDate date);
