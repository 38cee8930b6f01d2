#pragma once

#include "ui/kit/screen.h"

#include <utility>

// Shows screen over the frame and waits in a nested event loop until it
// finishes (or the program is closing). Returns the screen's result. A screen
// that finished before the call is not shown. The caller keeps ownership.
// After it returns an opener checks programIsClosing() before doing more:
// the program state may already be freed.
int runModal(Screen *screen);

// Makes a screen of type S from args and runs it as runModal does: the one
// way to open a screen and get its result, e.g. openScreen<ItemListScreen>(store, project).
// The screen lives only while it is open.
template<class S, class... Args> int openScreen(Args &&...args)
{
    S screen(std::forward<Args>(args)...);
    return runModal(&screen);
}

// True from the moment the program has begun to shut down.
bool programIsClosing();
