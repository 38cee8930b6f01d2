#pragma once

#include <QString>

// What the program tells when it took in what a sync engine brought from
// another machine. Keep the order: the text tables are laid out by it.
enum class SyncText {
    Merged,  // changes from another machine were merged
    KeptTwice,  // %1: the line changed both here and there, kept twice
    CopyMerged,  // %1: a conflict copy, merged and moved to the trash
    CopyKept,  // %1: a conflict copy, merged, kept for want of a trash
    CopyNotMerged,  // %1: a conflict copy that could not be merged, kept
};

// The text in the current language (interfaceLanguage() 1 German, 2 Italian,
// 3 French, any other English), with %1 where the text names a line or a
// file. Built in, like the entry dialog's refusal reasons: the language files
// hold only the interface texts.
QString syncText(SyncText text);
