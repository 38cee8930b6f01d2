#pragma once

#include <QString>

class QObject;

using StringId = int;

inline constexpr StringId LastStringId = 42;

// The text for id: translated from the current language's file, or the built-in
// English text, or empty for an id outside 0 to 42.
QString getString(StringId id);

// Sets object's "text" property to the same text; an id outside 0 to 42 leaves it unchanged.
void getString(StringId id, QObject *window);

// Reads id's text from the language file into app().translatedString (empty when none).
void translateString(StringId id);

// The built-in English text of id ("" outside 0 to 42).
QString defaultString(StringId id);
