#pragma once

class QWidget;

// A menu's rows grow with the zoom as a list's rows do. Its font follows the
// zoom by its class's font (Frame); the style's own margins around an
// entry's text, a panel's frame and the check column are a desktop's pixels,
// which this scales too. Given to every menu as it is first polished.
void useZoomedMenuStyle(QWidget *menu);
