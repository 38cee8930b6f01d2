#pragma once

#include <QString>

// The texts of Find: its menu entry and title, where a found line lies, what
// it says when nothing is found, and while the files are being read (%1: how
// much of them, in percent). Keep the order: the text tables are laid out by it.
enum class FindText { Find, List, Archive, NothingFound, Reading };

// In the current language (interfaceLanguage() 1 German, 2 Italian, 3 French,
// any other English). Built in, like the item menu's Undo entry: the language
// files hold only the interface texts.
QString findText(FindText text);
