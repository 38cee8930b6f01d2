#pragma once

#include "store/store.h"

#include <QString>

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

// What a listing leaves behind: a fingerprint of every item of the project's
// list by its number, in the runtime folder, so that a number taken from the
// listing can be checked before an item is acted on.
void recordListing(const QString &dataDir, const QString &project,
                   const std::vector<NumberedItem> &items);

// True when the last listing of the project showed another item under
// item.number than the one there now (the list was written back since). A
// number beyond that listing, or no listing at all, is taken as it stands.
bool differsFromListing(const QString &dataDir, const QString &project, const NumberedItem &item);

// True when the last listing of the project showed an item under that number.
bool wasListed(const QString &dataDir, const QString &project, int number);

// The open items whose text holds needle, ignoring case; when exactly one of
// them is the needle itself, that one alone.
std::vector<NumberedItem> itemsMatching(Store &store, const QString &needle);
