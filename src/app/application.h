#pragma once

#include <memory>

class FontWarmUp;
class Frame;

// Everything from the command line to the exit code: the single-instance
// rule, `--data-dir DIR` and `--first-start`, the start order, the event loop.
int zorvaneMain(int argc, char **argv);

// The start order: the six fonts, the settings, then the frame with the
// project list, whose initialisation loads the project table and applies the
// daily reset. Then, when the caller holds the single-instance lock (so no
// other Zorvane and no zorvane-cli is in the middle of a save there), what
// saves cut short left in the data directory is removed (removeStraySaveFiles).
// The frame is not shown yet. A font warm-up still at work is waited for once
// the frame and the project list are made, before the list is first shown.
std::unique_ptr<Frame> startProgram(bool holdsInstanceLock = false,
                                    FontWarmUp *fontWarmUp = nullptr);

// The shutdown sequence, in this order: the "Shutting down..." trace line,
// the settings (with the window's size and position), "proj.dat" when the
// table changed, then the data directory and the table are let go. The frame
// runs it once, whichever way the program ends.
void runShutdownSequence();

// The one line on standard error when no data directory is set.
inline constexpr const char *NoDataDirNotice =
    "zorvane: no data directory is set; choose one with: zorvane --data-dir DIR";
