#pragma once

#include <QString>
#include <QStringList>

class QMenu;

// Every entry of a menu has a mnemonic, whatever the language: an entry
// whose text names its own letter ("Show &Whole Text") keeps it, and the
// others are given one as the menu shows (after its texts were named anew),
// no two of one menu the same. keepMnemonics makes `menu` do so each time it
// shows; the menus execPopupMenu opens, the soft keys' menus and the Zoom
// submenu do it already.
void keepMnemonics(QMenu &menu);
// The texts with a mnemonic each, as keepMnemonics gives them: the letter a
// text names is kept when no entry before it took it; another is chosen,
// first among its words' first letters, then among the rest of its letters
// and digits; a text with no letter left stays as it is.
QStringList withMnemonics(const QStringList &texts);
// A text without its mnemonic mark ("&&" stays a "&").
QString withoutMnemonic(const QString &text);
