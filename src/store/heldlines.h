#pragma once

#include "store/heldtext.h"
#include "store/store.h"

#include <QStringView>

#include <optional>

// The held list's lines by their place in its units, for changes that are
// taken back later (store/undosteps.h). A line's index in the text moves when
// lines before it are hidden or shown; its place does not, since no change
// moves the units and a write-back that keeps the text hides its done lines
// instead of cutting them out. A place names the same line for as long as
// heldTextGeneration() (store/listtext.h) stays the same. None of these writes
// a file; none of them marks the text changed.

// The place of line `line` of the text; -1 when there is no such line.
int heldLinePlace(Store &store, int line);
// The index in the text of the line at `place`; nullopt when it is hidden or
// there is no such place.
std::optional<int> heldLineIndex(Store &store, int place);

// Places of the units (hidden lines and the empty last line included) and
// the units themselves: what an append adds lies past both.
int heldPlaceCount(Store &store);
qsizetype heldUnitCount(Store &store);
// The first place whose line starts at unit `unit` or after it.
int firstPlaceFrom(Store &store, qsizetype unit);

// The line's own units (without the mark kept beside it) and that mark.
QStringView heldLineUnits(Store &store, int place);
LineMark heldLineMark(Store &store, int place);
// Puts `mark` beside the line in place of the one it had (unit 0: none).
void setHeldLineMark(Store &store, int place, LineMark mark);

// Hiding leaves the line out of the text, the list's count, its write-back
// and its index numbering; showing brings it back where it was. Both keep
// markerLine naming the marker line.
bool heldLineHidden(Store &store, int place);
void hideHeldLine(Store &store, int place);
void showHeldLine(Store &store, int place);

// Gives the line at `place` the units `units` in place of the ones
// heldLineUnits gives, keeping its mark and every other line: the text moves
// to a block of its own (a write may still be reading the old one) and is
// indexed afresh, and every place still names its line. `units` hold no line
// break and no U+0000.
void replaceHeldLineUnits(Store &store, int place, QStringView units);
