#pragma once

#include <QString>

// The item menu's Edit and Copy, and the zoom's menu entries. Keep the order:
// the text tables are laid out by it.
enum class CommandText { Edit, Copy, Zoom, ZoomIn, ZoomOut, ZoomReset };

// In the current language (interfaceLanguage() 1 German, 2 Italian, 3 French,
// any other English). Built in, like the item menu's Undo entry: the language
// files hold only the interface texts.
QString commandText(CommandText text);
