#pragma once

#include "core/settings.h"
#include "store/store.h"

#include <QByteArray>

// The window's side of zorvane-cli: carries out the request in the given frame
// on the table and list the window's store holds, as its screens would, shows
// the change on the screens that are open, and gives the reply message to send
// back. While the program is closing (its data let go) the reply asks the
// command to try again, which then finds the lock free and works on the files;
// so does it while a backup or restore is copying the data folder.
QByteArray answerCommandRequest(Store &store, Settings &settings, const QByteArray &requestFrame);
