#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

// The subcommands of zorvane-cli.
enum class Command : uint8_t {
    Projects,
    List,
    Add,
    Done,
    MoveToEnd,
    Archive,
    History,
    Export,
    Import,
    NewProject,
    ShowArchive,  // archive PROJECT without items: the archive's lines
    Backup,  // the data files into a backup folder
    Restore,  // the data files from a backup folder, replacing them
    Find,  // the lines of the lists, archives and histories that hold the words
    Stats,  // completions per day or week, and the totals (store/statistics.h)
    // recurring PROJECT add PERIOD TEXT... or remove N: words holds "add", the
    // period's code (store/recurring.h) and the text's words, or "remove" and N.
    Recurring,
    RecurringList,  // recurring PROJECT [list]: the project's recurring items
};

// Which part of a list `list` shows.
enum class ListPart : uint8_t { Whole, Backlog, Active };

enum class ExportFormat : uint8_t { Text, Csv, Json };

// One run of zorvane-cli as its arguments ask for it: what the process itself,
// or a running window, carries out on the store. What belongs to the caller's
// side (the data directory, the items of a file to import) is resolved into
// it, so a window needs nothing else from the caller.
struct Request {
    Command command = Command::Projects;
    QString dataDir;
    QString project;
    // add and new-project: the words of the text; done, move-to-end and
    // archive: item numbers, or the words of a text that names one item.
    QStringList words;
    ListPart part = ListPart::Whole;
    int page = 0;  // 0: the whole list
    QDate since;  // history: invalid for the whole history
    // export: the format asked for; projects, list, history and the archive
    // (ShowArchive): Json for --json, else Text.
    ExportFormat format = ExportFormat::Text;
    QStringList items;  // import: the items read from the file
    // backup and restore: the backup folder itself, an absolute path (the
    // window's working folder is not the caller's).
    QString folder;
    // find: the lists alone, not the archives and histories.
    bool listsOnly = false;
    // stats: per week (--by week), not per day.
    bool byWeek = false;
    // Made afresh (random) for each run of zorvane-cli, the same in all its
    // tries: a request that a window carried out and died before answering
    // is found by it in the journal (cli/replyjournal.h) and not carried out
    // again. Empty: a request that no journal knows.
    QByteArray id;
};

// Whether the command changes the data (and its reply is journalled).
inline bool changesData(Command command)
{
    switch (command) {
    case Command::Add:
    case Command::Done:
    case Command::MoveToEnd:
    case Command::Archive:
    case Command::Import:
    case Command::NewProject:
    case Command::Restore:
    case Command::Recurring:
        return true;
    case Command::Projects:
    case Command::List:
    case Command::History:
    case Command::Export:
    case Command::ShowArchive:
    case Command::Find:
    case Command::Stats:
    case Command::RecurringList:
    // Made once more, a backup replaces the one it made with the same files.
    case Command::Backup:
        break;
    }
    return false;
}

// What a run's exit code tells a script: whether to run the command again.
inline constexpr int ExitOk = 0;  // done, and all of it is stored
inline constexpr int ExitFailed = 1;  // nothing was changed; the reason is on standard error
inline constexpr int ExitUsage = 2;  // the command line is wrong; nothing was changed
// The change was made, but not all of it was stored (or its report could not
// be printed): standard error says what is stored and what is not. Running
// the command again would make the change twice.
inline constexpr int ExitPartlyStored = 3;

// What a run prints, and its exit code.
struct Reply {
    int exitCode = ExitOk;
    QByteArray out;  // UTF-8, for standard output
    QByteArray err;  // UTF-8, for standard error
};
