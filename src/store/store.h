#pragma once

#include "core/fileio.h"
#include "core/projectrecord.h"
#include "store/heldtext.h"
#include "store/undohistory.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ListWriter;
struct ListWrite;

// Which of a project's files a text came from.
enum ListKind { ListKindList = 0, ListKindHistory = 1, ListKindArchive = 2 };

// A project's name as the data folder compares names (NFC, ignoring case): what
// names a project across time, whatever row it stands in.
QString projectKey(const QString &name);

// FileIdentity (where a file stood when it was read or written): store/heldtext.h.

// A project's latest event in the lifecycle file (store/projectevents.h).
struct ProjectLife {
    bool deleted = false;  // else created
    QString name;  // as it was created or deleted
    QString time;  // the event's stamp, as the file holds it
};

// Where the list of one project stands, as the store sees it at this moment.
enum class ListState {
    Closed,  // not held, and nothing of it on its way to its file
    Open,  // held as it was read or last written
    Changed,  // held, changed since
    BeingWritten,  // a write of it is queued or running on the writer thread
    WaitingToBeSaved,  // its closing write failed: it waits, changed, to be saved
};

// The one list, history or archive text held in memory, with what the store
// knows about it. The text itself is edited only through store/listtext.h, which
// keeps the index current; the page model also sets listDirty and markerLine.
struct ListText {
    // The text, byte-order mark included; false when no text is held.
    HeldText listText;
    // The index of the text's units, kept by the store so that a line is found
    // in constant time whatever its index; empty until the text is first indexed.
    // Offset of the first unit of every line of the units (hidden ones too).
    std::vector<qsizetype> lineStarts;
    // The lines whose own first unit is the done mark, ascending.
    std::vector<int> doneLines;
    // The lines that may be the marker line, ascending: those whose own units
    // are five hyphens, and those a hyphen mark went in front of; the first
    // of them that reads "-----" and is still in the text is the marker line.
    std::vector<int> hyphenLines;
    int listDirty = 0;
    int listItemCount = 0;
    int markerLine = 0;
    // The key of the project the held text belongs to (projectKey): a pending
    // write-back always goes to that project's file, whatever row it stands in
    // by then; empty when no text is held.
    QString textKey;
    // Which of the project's files the held text came from (a ListKind): only a
    // list text is ever written back.
    int textKind = ListKindList;
    // The file as it stood when the text was read or last written.
    FileIdentity base;
    // The text as it was read or last written, shared with the held units
    // (no copy until the text moves to a block of its own): the base of a
    // merge with what another program wrote into the file since.
    KeptText baseText;
    // The steps the item list can take back; they belong to this text and go with it.
    UndoHistory undo;
    // The write-backs after which the text stayed held, its lines counted afresh.
    quint64 recounts = 0;
    // The times the lines were numbered afresh (marks settled into the units,
    // line ends put right) while the text stayed held: a line's place names the
    // same line for as long as this stays the same.
    quint64 numbering = 0;
};

// The project table, held whole from start to exit.
struct ProjectTable {
    std::optional<std::vector<ProjectRecord>> projects;  // nullopt: no table held
    int projectCount = 0;
    int projectsDirty = 0;
    int projectListScrolls = 0;
    // The records as "proj.dat" held them when last read or written (empty:
    // there was no file; nullopt: it could not be read), and where the file
    // stood then: the base of a merge with another program's change to it.
    std::optional<std::vector<ProjectRecord>> base;
    FileIdentity baseIdentity;
    // completedToday was reset at a change of day since the base was read.
    bool resetSinceBase = false;
    // Where each project's list file stood (by key) when its open count was
    // last put right from it: a list that arrived from elsewhere apart from
    // the table is counted again, an unmoved one costs a stat.
    std::map<QString, FileIdentity> countedLists;
    // The projects' lifecycle file (store/projectevents.h) as last read:
    // where it stood, and each project's latest event by key.
    FileIdentity eventsIdentity;
    std::map<QString, ProjectLife> lives;
};

// A line a two-way merge of a list's conflict copy kept though one side
// lacked it and no history showed it completed (store/mergedoubts.h).
struct MergeDoubt {
    QString key;  // its project's
    QString text;  // without a review mark, as a history line names it
    int inList = 0;  // how often the merged list held it
    FileIdentity history;  // where the history stood when last looked at
};

// Where the shown list stands: the page model's state (ui/pagemodel).
struct PageState {
    int pageActions = 0;
    int rowsPerPage = 0;
    int rowsShown = 0;
    int selectedRow = 0;
    int currentPage = 0;
    int lastPage = 0;
    int lastBacklogPage = 0;
};

// What could not be read or stored, kept for the screens to tell the user: the
// store itself shows nothing. A "ToTell" flag is cleared once it was told.
struct StoreTrouble {
    // "proj.dat" exists but could not be read at the last load: the starter
    // table is held instead and the file is never replaced. Told once.
    FileProblem unreadableTable = FileProblem::None;
    bool unreadableTableToTell = false;
    // The last save of the table failed; each run of failures is told once.
    bool tableSaveFailing = false;
    bool tableSaveFailureToTell = false;
};

// Everything the program holds of one data folder: its project table, the one
// list held open, the writes on their way to its files, and what went wrong.
// There is one for the window's folder, made at start and handed to whoever
// works on it; another folder (a backup, the command line's --data-dir) gets a
// Store of its own. The operations on it are the free functions of this folder
// (store/listtext.h, store/itemops.h, store/projecttable.h...).
class Store : public QObject {
    Q_OBJECT

public:
    explicit Store(QString dataDir = {}, QObject *parent = nullptr);
    // Waits for the writes still on their way to the files.
    ~Store() override;
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    QString dataDir;  // empty: no data directory
    bool hasDataDir() const { return !dataDir.isEmpty(); }

    ProjectTable table;
    ListText list;
    PageState page;
    StoreTrouble trouble;
    // True while a backup or restore copies this folder's files: work on the
    // data that arrives meanwhile (a command of zorvane-cli) waits for the copy.
    bool backupRunning = false;
    // Lines a merge of the held list with its file kept twice on the way to
    // a write-back, for the next take-in to tell (takeInChangesFromDisk).
    QStringList keptTwiceUntold;
    // The lines merges kept in doubt, this machine's own; nullopt: not read yet.
    std::optional<std::vector<MergeDoubt>> mergeDoubts;

    // The record at row `project`; nullptr for no project (no table held, or
    // a row outside 0 to projectCount - 1).
    ProjectRecord *projectRecord(int project);
    const ProjectRecord *projectRecord(int project) const;
    // The row of the project whose key is `key`; NoProject when there is none.
    int projectIndexOf(const QString &key) const;
    // The key of the project at row `project`; empty for no project.
    QString keyOf(int project) const;

    // The state of the list of the project with key `key`; a write that
    // ended but was not taken in yet counts as being written.
    ListState listState(const QString &key) const;

    // The write queue: the writer thread and what its writes came to.
    ListWriter &writer();
    // Lists whose closing write failed, each waiting (keyed by its project)
    // for its screen to show it again or for the end of the program.
    std::vector<ListWrite> &listsWaitingToBeSaved();
    const std::vector<ListWrite> &listsWaitingToBeSaved() const;

signals:
    // A closing write ended; emitted on the thread the store lives on, once
    // the outcome has been taken in (a failed one then waits to be saved,
    // listWaitsToBeSaved).
    void closingWriteEnded(const QString &key, bool saved);

private:
    std::unique_ptr<ListWriter> writer_;
    std::unique_ptr<std::vector<ListWrite>> listsWaiting_;
};
