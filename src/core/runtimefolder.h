#pragma once

#include <QString>

// The user's runtime folder, for the single-instance lock and socket and the
// help page: XDG_RUNTIME_DIR where it is set; else "zorvane-<uid>" in the
// temporary folder, made and kept private to the user, chosen quietly (Qt's
// own fallback warns on every lookup). When that folder cannot be had (it is
// another user's, or no folder at all), the temporary folder itself.
QString runtimeFolder();

// Where XDG_RUNTIME_DIR is not set, sets it to that private folder, so that
// Qt's own lookups (the platform plugin asks at start) find it as well and
// print no warning. Called once, before the application object exists. Never
// points it at the shared temporary folder: Qt would try to make that private.
void settleRuntimeFolder();
