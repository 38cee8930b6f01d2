#pragma once

#include <QString>

// The item menu's last entry, which takes back the last item action or
// addition. Keep the order: the text tables are laid out by it.
enum class UndoText { Completed, MoveToEnd, Archive, RenameAndMove, Add, Edit };

// "Undo Completed" and so on, in the current language (interfaceLanguage() 1
// German, 2 Italian, 3 French, any other English). Built in, like the entry
// dialog's refusal reasons: the language files hold only the interface texts.
QString undoText(UndoText action);
