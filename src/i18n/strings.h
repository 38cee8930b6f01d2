#pragma once

#include "i18n/stringid.h"

#include <QString>

class QObject;

// The text for id: translated from the current language's file, or the built-in
// English text, or empty for an id outside 0 to 42.
QString getString(StringId id);

// Sets object's "text" property to the same text; an id outside 0 to 42 leaves it unchanged.
void getString(StringId id, QObject *window);

// Reads id's text from the language file into app().translatedString (empty when none).
void translateString(StringId id);

// The built-in English text of id ("" outside 0 to 42).
QString defaultString(StringId id);

// The counters line of a project row: Text::Counters with its three %d replaced, in
// order, by open, completed and today. A translation that is not a usable
// format (not exactly three %d, or any other % conversion) gives the English line.
QString formatCounters(int open, int completed, int today);
