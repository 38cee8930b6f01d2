#pragma once

#include <QString>

// The recurring list's own texts. Keep the order: the text tables are laid out by it.
enum class RecurringText {
    Title,  // the header band's word before the project's name
    Add,
    Change,
    Remove,
    Menu,
    NoItems,
    RemoveQuestion,  // "%1": the item's text
    Repeat,  // the period picker's title
    EveryDay,
    EveryWeekOn,  // "%1": the weekdays
    EveryMonthOn,  // "%1": the day of the month
    EveryMonthLastDay,
    EveryDays,  // "%1": the number of days
    KindDay,  // the picker's choices
    KindWeek,
    KindMonth,
    KindDays,
    Weekdays,  // the picker's field names
    DayOfMonth,
    NumberOfDays,
    NotSaved,  // "%1": the file's path
};

// The text in the current language (interfaceLanguage() 1 German, 2 Italian,
// 3 French, any other English); built in, like the undo entry's texts.
QString recurringText(RecurringText text);

// Weekday `day` (1 Monday ... 7 Sunday), short or whole, in the current language.
QString weekdayName(int day, bool shortName);

// A recurring item's period in words, "Every week on Mon, Wed" or "Every 10
// days", in the current language: `every` 0 every day, 1 every week on the
// weekdays (bit 0 Monday ... bit 6 Sunday), 2 every month on day `number`
// (31: its last day), 3 every `number` days (the order of RecurringEvery,
// store/recurring.h, which this folder does not see).
QString recurringPeriodWords(int every, unsigned weekdays, int number);
