#pragma once

#include "store/store.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// How zorvane-cli names the items of the store's held list text: by numbers from 1 in
// the order of the list, the marker line left out. They follow the text's line
// indices, so they stay what they are through completions (a struck line keeps
// its place) and additions (new lines come at the end) until the list is
// written back without its done lines.

enum class ItemState { Open, Review, Done };

struct NumberedItem {
    int number = 0;
    int line = 0;  // the line index in the held text
    QString text;  // without its done or review mark
    ItemState state = ItemState::Open;
    bool active = false;  // below the marker line
};

// Every item of the held text.
std::vector<NumberedItem> numberedItems(Store &store);

// The item with that number; nullopt when there is none.
std::optional<NumberedItem> numberedItem(Store &store, int number);

// How many items the held text has.
int itemCount(Store &store);

// The lines of one list as a listing reads them (its items and its marker
// line, in their order), read only as far as the listing needs them: a page
// near the top of a long list costs its own lines.
class ListLines {
public:
    virtual ~ListLines() = default;
    // Reads on until `lines` lines are known or all of them are, and gives the
    // number known; nullopt when the reading found that the list cannot be
    // read this way (the store's loader reads it then). Only the lines from
    // `from` on are asked for (item) after a first read with it.
    virtual std::optional<int> readLines(int lines, int from = 0) = 0;
    virtual bool allRead() const = 0;
    // The marker's line once it is among the lines read, else -1. A list
    // without one has it after its last item, where the loader adds it.
    virtual int markerLine() const = 0;
    // A line that was read, not the marker, as its item.
    virtual NumberedItem item(int line) const = 0;
};

// The lines of the held text (all known at once).
std::unique_ptr<ListLines> heldListLines(Store &store);

// The lines of the list file at path, read in place (mapped) instead of
// loaded, as far as they are asked for. Only what a file as the program writes
// a list holds is taken (UTF-16LE after its byte-order mark, CR LF after every
// line but perhaps the last, no U+0000 but at the end; no symbolic link): a
// file that is none (nullptr) or that shows itself none on the way (nullopt)
// is left to the store's loader, which puts it right. Where the lines start is
// noted in the runtime folder every 1024 lines, for the file as it stands, so
// that a later page far down the same file is read from near it.
std::unique_ptr<ListLines> mappedListFile(const QString &path);

// What a listing leaves behind: a fingerprint of every item it showed, by
// its number, in the runtime folder, so that a number taken from the listing
// can be checked before an item is acted on. A listing of the whole list
// replaces what was recorded before; one of a part or a page adds its items
// to it, so the numbers of a page listed earlier stay guarded.
enum class Listing { WholeList, Part };
void recordListing(const QString &dataDir, const QString &project,
                   const std::vector<NumberedItem> &items, Listing listing = Listing::WholeList);

// True when the last listing that showed item.number showed another item
// under it than the one there now (the list was written back since). A
// number no listing showed, or no listing at all, is taken as it stands.
bool differsFromListing(const QString &dataDir, const QString &project, const NumberedItem &item);

// True when a listing of the project showed an item under that number.
bool wasListed(const QString &dataDir, const QString &project, int number);

// The open items whose text holds needle, ignoring case; when exactly one of
// them is the needle itself, that one alone.
std::vector<NumberedItem> itemsMatching(Store &store, const QString &needle);
