#pragma once

#include "ui/kit/mnemonics.h"

#include <QPoint>

class QAction;
class QMenu;

// Opens menu at globalPoint and waits for the choice (nullptr when dismissed).
// The first entry starts highlighted, so a keyboard user can take it with
// Return or move from it with the arrows, as with the mouse.
QAction *execPopupMenu(QMenu &menu, QPoint globalPoint);

// Adds the "Zoom" submenu to menu: larger, smaller and normal size (the
// frame's Ctrl+=, Ctrl+- and Ctrl+0), named anew in the current language
// each time the menu shows.
void addZoomMenu(QMenu &menu);
