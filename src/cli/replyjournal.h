#pragma once

#include "cli/request.h"

#include <QByteArray>

#include <optional>

// The replies a window gave to the latest requests that changed the data,
// each under its request's id, in a small file beside the instance lock
// (instanceJournalPath). A window records the reply once the change is on
// disk and before it answers. Should it die before the answer arrives,
// zorvane-cli asks again, a window started meanwhile or, once the lock is
// free, itself on the files; whoever is asked finds the id here and gives
// the recorded reply instead of carrying the command out a second time.
// Read and written only by the holder of the instance lock.

// How many replies are kept: the latest, the oldest going first.
inline constexpr int JournalledReplies = 48;

// The reply recorded under id; nullopt when there is none (an empty id, no
// journal, or one that cannot be read or is not the user's own).
std::optional<Reply> journalledReply(const QByteArray &id);

// Records reply under id, the journal replaced in one step; false when it
// could not be stored (an empty id stores nothing).
bool journalReply(const QByteArray &id, const Reply &reply);
