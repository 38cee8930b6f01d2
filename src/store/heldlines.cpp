/*
 * Translates between a line's place, its position in lineStarts, and its index in the text, which
 * skips hidden lines, and changes marks and hidden lines by place. The functions share app().list:
 * hiddenLines and markedLines must stay sorted without duplicates for the binary searches here and
 * the ordered walk of a write-back, and markerLine is an index, so hiding and showing adjust it.
 */
#include "store/heldlines.h"

#include "core/appcontext.h"
#include "store/listtext.h"

#include <algorithm>

namespace {

HeldText &text()
{
    return app().list.listText;
}

// True when a text is held; its line index is then built.
bool indexed()
{
    if (!listTextHeld())
        return false;
    // Called for its side effect: it builds lineStarts when a held text has not been indexed yet.
    listLineCount();
    return !app().list.lineStarts.empty();
}

bool isPlace(int place)
{
    return indexed() && place >= 0 && size_t(place) < app().list.lineStarts.size();
}

// Hidden lines before `place`.
int hiddenBefore(int place)
{
    // Counts hidden places strictly below `place`: with 2 and 5 hidden, place 6 gives 2 and so has
    // index 4.
    const std::vector<int> &hidden = text().hiddenLines;
    return int(std::lower_bound(hidden.begin(), hidden.end(), place) - hidden.begin());
}

}  // namespace

int heldLinePlace(int line)
{
    if (!indexed() || line < 0 || line >= listLineCount())
        return -1;
    return text().unitLineOf(line);
}

std::optional<int> heldLineIndex(int place)
{
    if (!isPlace(place) || heldLineHidden(place))
        return std::nullopt;
    return place - hiddenBefore(place);
}

int heldPlaceCount()
{
    return indexed() ? int(app().list.lineStarts.size()) : 0;
}

qsizetype heldUnitCount()
{
    return listTextHeld() ? text().units->size() : 0;
}

// With starts 1 and 5 and five units, an append fills the empty last line: unit 5 gives place 1,
// not the earlier place count of 2. Past the last start the result is the place count.
int firstPlaceFrom(qsizetype unit)
{
    if (!indexed())
        return 0;
    const std::vector<qsizetype> &starts = app().list.lineStarts;
    return int(std::lower_bound(starts.begin(), starts.end(), unit) - starts.begin());
}

QStringView heldLineUnits(int place)
{
    if (!isPlace(place))
        return {};
    const std::vector<qsizetype> &starts = app().list.lineStarts;
    const QStringView units = text().units->view();
    const qsizetype start = std::min(starts[size_t(place)], units.size());
    qsizetype end = units.size();
    // The next start less 2 leaves out the CR LF; the last line runs to the end of the units.
    if (size_t(place) + 1 < starts.size())
        end = std::clamp<qsizetype>(starts[size_t(place) + 1] - 2, start, units.size());
    const LineMark mark = heldLineMark(place);
    // A mark that replaces the first unit leaves that unit in the text, so it is skipped here.
    const qsizetype from = mark.unit != 0 && mark.replacesFirst && start < end ? start + 1 : start;
    return units.sliced(from, end - from);
}

LineMark heldLineMark(int place)
{
    return isPlace(place) ? text().ownMarkOf(place) : LineMark {};
}

void setHeldLineMark(int place, LineMark mark)
{
    if (!isPlace(place))
        return;
    HeldText &held = text();
    std::vector<int> &marked = held.markedLines;
    const auto at = std::lower_bound(marked.begin(), marked.end(), place);
    const bool listed = at != marked.end() && *at == place;
    if (mark.unit == 0) {
        // Emptied, not erased: marks is indexed by place, and erasing would shift the marks of
        // later lines.
        if (size_t(place) < held.marks.size())
            held.marks[size_t(place)] = LineMark {};
        if (listed)
            marked.erase(at);
        return;
    }
    if (held.marks.size() <= size_t(place))
        held.marks.resize(size_t(place) + 1);
    held.marks[size_t(place)] = mark;
    // A write-back finds marked lines through markedLines, so a mark missing there could be passed
    // over.
    if (!listed)
        marked.insert(at, place);
}

bool heldLineHidden(int place)
{
    const std::vector<int> &hidden = text().hiddenLines;
    return std::binary_search(hidden.begin(), hidden.end(), place);
}

void hideHeldLine(int place)
{
    const std::optional<int> line = heldLineIndex(place);
    if (!line)
        return;
    std::vector<int> &hidden = text().hiddenLines;
    hidden.insert(std::lower_bound(hidden.begin(), hidden.end(), place), place);
    int &marker = app().list.markerLine;
    if (marker > *line)
        --marker;
}

void showHeldLine(int place)
{
    if (!isPlace(place) || !heldLineHidden(place))
        return;
    std::vector<int> &hidden = text().hiddenLines;
    hidden.erase(std::lower_bound(hidden.begin(), hidden.end(), place));
    // Counted after the erase, this is the index the line gets back. If hiding index 3 moved the
    // marker from 4 to 3, showing it finds 3 >= 3 and restores 4.
    const int line = place - hiddenBefore(place);
    int &marker = app().list.markerLine;
    // The lines from `line` on lie after the shown one, the marker line among them or not.
    if (marker >= line)
        ++marker;
}
