#pragma once

#include "store/store.h"

#include <QString>
#include <QStringList>

// What appendItemsToListFile did.
enum class ListFileAppend {
    Appended,  // every item is a line of the file, and counted in the project's openCount
    NotAppendable,  // nothing written: load the list, add and write it back instead
    Failed,  // the write or its sync failed; the file was cut back to what it held
    Torn,  // the write failed and the file could not be cut back: it may end in a torn line
};

// Appends items to the end of project `project`'s list file in one write, without
// reading or rewriting the rest of it, and raises the project's openCount by
// their number (marking the table changed). Only a file as the program writes it
// takes an append: UTF-16LE with its byte-order mark, ending in CR LF or in the
// U+0000 a write-back leaves after it (the new lines take its place). A missing
// file, a symbolic link in its place, any other ending, or an item holding a
// line break or U+0000 gives NotAppendable. Items are stored as addStringToEnd
// stores them. The caller holds no text of that list: this writes behind any
// held text's back.
ListFileAppend appendItemsToListFile(Store &store, int project, const QStringList &items);
