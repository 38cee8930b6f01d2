#pragma once

#include "core/settings.h"
#include "store/store.h"

#include <memory>

class FontWarmUp;
class Frame;

// Everything from the command line to the exit code: the single-instance
// rule, `--data-dir DIR` and `--first-start`, the start order, the event loop.
int zorvaneMain(int argc, char **argv);

// The start order, on the settings the caller read (readSettings) and the
// store of the data folder they name: when the caller holds the
// single-instance lock, first a restore that was cut off is finished or
// undone (settleInterruptedRestore), which a box tells after the first paint;
// then the six fonts, what the settings choose
// (the log and its tracing, the interface language, the style), then the
// frame with the project list, whose initialisation loads the project table
// and applies the daily reset. Then, when the caller holds the single-instance
// lock (so no other Zorvane and no zorvane-cli is in the middle of a save
// there), what saves cut short left in the data directory is removed
// (removeStraySaveFiles). The frame is not shown yet. A font warm-up still at
// work is waited for once the frame and the project list are made, before the
// list is first shown. The screens and the shutdown sequence work on store and
// settings, which outlive the frame. Everything is drawn at the zoom of the
// settings (one a first start chooses, Frame::firstStartZoom, when none is
// stored), or at zoomForRun (--zoom) when that is not 0; a zoom the user
// changes goes into the settings.
std::unique_ptr<Frame> startProgram(Store &store, Settings &settings,
                                    bool holdsInstanceLock = false,
                                    FontWarmUp *fontWarmUp = nullptr, int zoomForRun = 0);

// The percent --zoom names: a whole number from 100 to 400, taken down to a
// step of 25; 0 when it is none.
int zoomOptionValue(const QString &value);

// The shutdown sequence, in this order: the "Shutting down..." trace line,
// the settings (with the window's size and position), "proj.dat" when the
// table changed, the lists not yet on disk, the trouble not yet told, then
// the data directory and the table are let go. The frame runs it once,
// whichever way the program ends.
void runShutdownSequence(Store &store, Settings &settings);

// The one line on standard error when no data directory is set.
inline constexpr const char *NoDataDirNotice =
    "zorvane: no data directory is set; choose one with: zorvane --data-dir DIR";
