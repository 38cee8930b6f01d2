/*
 * Translates between a line's index in the shown text and its place in the held units, and reads,
 * marks, hides, shows or replaces a line by its place. The two numbers differ by the count of
 * hidden lines before the line, found by binary search in the ascending hiddenLines. Range checks
 * use store.list.lineStarts, which is built on demand and cleared by replaceHeldLineUnits, so that
 * the next look builds it again.
 */
#include "store/heldlines.h"

#include "store/listtext.h"
#include "store/store.h"

#include <algorithm>

namespace {

HeldText &text(Store &store)
{
    return store.list.listText;
}

// True when a text is held; its line index is then built.
bool indexed(Store &store)
{
    if (!listTextHeld(store))
        return false;
    listLineCount(store);
    return !store.list.lineStarts.empty();
}

bool isPlace(Store &store, int place)
{
    return indexed(store) && place >= 0 && size_t(place) < store.list.lineStarts.size();
}

// Hidden lines before `place`.
int hiddenBefore(Store &store, int place)
{
    const std::vector<int> &hidden = text(store).hiddenLines;
    return int(std::lower_bound(hidden.begin(), hidden.end(), place) - hidden.begin());
}

}  // namespace

int heldLinePlace(Store &store, int line)
{
    if (!indexed(store) || line < 0 || line >= listLineCount(store))
        return -1;
    return text(store).unitLineOf(line);
}

std::optional<int> heldLineIndex(Store &store, int place)
{
    if (!isPlace(store, place) || heldLineHidden(store, place))
        return std::nullopt;
    return place - hiddenBefore(store, place);
}

int heldPlaceCount(Store &store)
{
    return indexed(store) ? int(store.list.lineStarts.size()) : 0;
}

qsizetype heldUnitCount(Store &store)
{
    return listTextHeld(store) ? text(store).units->size() : 0;
}

int firstPlaceFrom(Store &store, qsizetype unit)
{
    if (!indexed(store))
        return 0;
    const std::vector<qsizetype> &starts = store.list.lineStarts;
    // A unit past the last line start gives the number of places, one more than the last valid
    // place.
    return int(std::lower_bound(starts.begin(), starts.end(), unit) - starts.begin());
}

QStringView heldLineUnits(Store &store, int place)
{
    if (!isPlace(store, place))
        return {};
    const std::vector<qsizetype> &starts = store.list.lineStarts;
    const QStringView units = text(store).units->view();
    const qsizetype start = std::min(starts[size_t(place)], units.size());
    qsizetype end = units.size();
    if (size_t(place) + 1 < starts.size())
        end = std::clamp<qsizetype>(starts[size_t(place) + 1] - 2, start, units.size());
    const LineMark mark = heldLineMark(store, place);
    // A mark that replaces the first unit stands for it, so that unit is left out here; an empty
    // line has none to leave out.
    const qsizetype from = mark.unit != 0 && mark.replacesFirst && start < end ? start + 1 : start;
    return units.sliced(from, end - from);
}

LineMark heldLineMark(Store &store, int place)
{
    return isPlace(store, place) ? text(store).ownMarkOf(place) : LineMark {};
}

void setHeldLineMark(Store &store, int place, LineMark mark)
{
    if (!isPlace(store, place))
        return;
    // marks and markedLines must change together: marks is looked up by place, markedLines stays
    // ascending and without duplicates for the binary search.
    HeldText &held = text(store);
    std::vector<int> &marked = held.markedLines;
    const auto at = std::lower_bound(marked.begin(), marked.end(), place);
    const bool listed = at != marked.end() && *at == place;
    if (mark.unit == 0) {
        if (size_t(place) < held.marks.size())
            held.marks[size_t(place)] = LineMark {};
        if (listed)
            marked.erase(at);
        return;
    }
    if (held.marks.size() <= size_t(place))
        held.marks.resize(size_t(place) + 1);
    held.marks[size_t(place)] = mark;
    if (!listed)
        marked.insert(at, place);
}

bool heldLineHidden(Store &store, int place)
{
    const std::vector<int> &hidden = text(store).hiddenLines;
    return std::binary_search(hidden.begin(), hidden.end(), place);
}

void hideHeldLine(Store &store, int place)
{
    // Taken before the insertion, in the numbering markerLine still uses; a line already hidden
    // gives none, so no place is listed twice.
    const std::optional<int> line = heldLineIndex(store, place);
    if (!line)
        return;
    std::vector<int> &hidden = text(store).hiddenLines;
    hidden.insert(std::lower_bound(hidden.begin(), hidden.end(), place), place);
    int &marker = store.list.markerLine;
    if (marker > *line)
        --marker;
}

void showHeldLine(Store &store, int place)
{
    if (!isPlace(store, place) || !heldLineHidden(store, place))
        return;
    std::vector<int> &hidden = text(store).hiddenLines;
    hidden.erase(std::lower_bound(hidden.begin(), hidden.end(), place));
    const int line = place - hiddenBefore(store, place);
    int &marker = store.list.markerLine;
    // The lines from `line` on lie after the shown one, the marker line among them or not.
    if (marker >= line)
        ++marker;
}

void replaceHeldLineUnits(Store &store, int place, QStringView units)
{
    const QStringView old = heldLineUnits(store, place);
    if (!isPlace(store, place))
        return;
    const QStringView whole = text(store).units->view();
    // Both views look into the same block, so the pointer difference is the line's offset in
    // units.
    const qsizetype from = old.utf16() - whole.utf16();
    const qsizetype to = from + old.size();
    const qsizetype size = whole.size() - old.size() + units.size();
    // Room for later appends is 32768 units or a 32nd of the new size, whichever is more: 3200000
    // units get 100000.
    auto block = std::make_shared<TextUnits>(0, size + std::max<qsizetype>(32 * 1024, size / 32));
    block->appendInRoom(whole.first(from));
    block->appendInRoom(units);
    block->appendInRoom(whole.sliced(to));
    // old and whole must not be used after this: the old block is freed here unless something else
    // shares it.
    text(store).units = std::move(block);
    // The next look at the lines indexes the new units: the same lines, so
    // the same places, with the line starts after this one moved.
    store.list.lineStarts.clear();
}
