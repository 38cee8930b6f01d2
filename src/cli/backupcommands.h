#pragma once

#include "cli/request.h"
#include "store/store.h"

struct Settings;

// backup and restore (request.folder is the backup folder) on store, with the
// engine of the Backup screen and its closing messages: on standard output
// when every file was copied, else on standard error. In a window the store
// is the window's: a backup first writes the list it shows when that changed;
// a restore is refused while the window holds a list, history or archive
// (its screen would go on showing, and write back, what the restore
// replaced), and one that finished sets *dataRestored. A backup that put its
// whole set in place stores its time as the Backup screen's Last Backup
// (backup/lastbackup.h) in settings' store.
Reply runBackupRequest(Store &store, Settings &settings, const Request &request,
                       bool *dataRestored);
