#pragma once

// An interface text is named by its number: the built-in English table and the
// language files ("id=text" lines) both count from 0.
using StringId = int;

inline constexpr StringId LastStringId = 42;

// The texts by what they are. The numbers are fixed: the language files name
// their entries by them. Ids without a name (10 to 16, 38 to 42) have no
// English text.
namespace Text {
inline constexpr StringId Ok = 0;
inline constexpr StringId Cancel = 1;
inline constexpr StringId Done = 2;
inline constexpr StringId Options = 3;
inline constexpr StringId Settings = 4;  // menu entry, and the Settings and Backup titles
inline constexpr StringId Completed = 5;
inline constexpr StringId MoveToEnd = 6;
inline constexpr StringId Archive = 7;  // menu entry, and the archive viewer's title
inline constexpr StringId MarkForReview = 8;
inline constexpr StringId NoProjects = 9;
inline constexpr StringId About = 17;
inline constexpr StringId Language = 18;
inline constexpr StringId BlackStyle = 19;
inline constexpr StringId On = 20;
inline constexpr StringId Off = 21;
inline constexpr StringId Delete = 22;
inline constexpr StringId ViewArchive = 23;
inline constexpr StringId RenameAndMove = 24;
inline constexpr StringId RecurringList = 25;
inline constexpr StringId Backup = 26;
inline constexpr StringId Restore = 27;
inline constexpr StringId BackupTo = 28;
inline constexpr StringId LastBackup = 29;
inline constexpr StringId BackupFinished = 30;
inline constexpr StringId RestoreFinished = 31;
inline constexpr StringId RestoreQuestion = 32;  // asked before a restore overwrites the data
inline constexpr StringId Counters = 33;  // a project row's format with three %d
inline constexpr StringId ViewHistory = 34;
inline constexpr StringId History = 35;
inline constexpr StringId ReviewQuestion = 36;  // asked while paging, the backlog left as it was
inline constexpr StringId Add = 37;
}  // namespace Text
