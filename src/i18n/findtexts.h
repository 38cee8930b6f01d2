#pragma once

#include <QString>

// The texts of Find: its menu entry and title, where a found line lies, and
// what it says when nothing is found. Keep the order: the text tables are
// laid out by it.
enum class FindText { Find, List, Archive, NothingFound };

// In the current language (interfaceLanguage() 1 German, 2 Italian, 3 French,
// any other English). Built in, like the item menu's Undo entry: the language
// files hold only the interface texts.
QString findText(FindText text);
