#pragma once

#include "cli/request.h"
#include "core/projectrecord.h"
#include "core/settings.h"
#include "store/store.h"

// What a run changed, for a window to show it.
struct RunOutcome {
    QString key;  // the key of the project the command worked on (projectKey)
    bool heldTextChanged = false;  // the held list text (an item list shows it) was changed
    bool projectAdded = false;
    // restore: the data files were replaced, and the table held before is
    // gone; whoever shows the projects reads it again (getProjectData).
    bool dataRestored = false;
};

// Carries out request on store (settings give the day of the daily reset); the
// project table is loaded first when none is held. A project whose list text
// is held (the item list shows it) is changed in that text, as the screen's
// own commands change it, and the text is written to its file before the
// reply, staying held for the screen. Any other list is worked on in its file,
// with whatever text is held set aside meanwhile (its undo steps with it).
// Either way the table is saved before the reply, so what a reply tells of is
// on disk. Bad input changes nothing.
Reply runRequest(Store &store, Settings &settings, const Request &request,
                 RunOutcome *outcome = nullptr);

// Lines of a page of `list`.
inline constexpr int ListPageRows = 20;
