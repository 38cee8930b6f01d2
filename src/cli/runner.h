#pragma once

#include "cli/request.h"

#include <QStringList>

// Carries out zorvane-cli's command line (without the program's name): parses
// it, then hands the request to the running window when one runs, or else
// takes the lock the window takes and works on the files in this process.
// What it prints is in the reply; nothing is printed here.
Reply runCommandLine(const QStringList &arguments);

// How long one holder of the lock (another zorvane-cli, or a window that is
// starting) may keep it before a command that waits for it gives up.
inline constexpr int LockWaitMs = 30000;
