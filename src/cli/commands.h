#pragma once

#include "cli/request.h"
#include "core/projectrecord.h"

// What a run changed, for a window to show it.
struct RunOutcome {
    int project = NoProject;  // the project the command worked on
    bool heldTextChanged = false;  // the held list text (an item list shows it) was changed
    bool projectAdded = false;
};

// Carries out request on the store as app() holds it; the project table is
// loaded first when none is held. A project whose list text is held (the item
// list shows it) is changed in that text, as the screen's own commands change
// it, and reaches its file when the screen writes the list back. Any other list
// is worked on in its file, with whatever text is held set aside meanwhile, and
// the table is saved at once. Bad input changes nothing.
Reply runRequest(const Request &request, RunOutcome *outcome = nullptr);

// Lines of a page of `list`.
inline constexpr int ListPageRows = 20;
