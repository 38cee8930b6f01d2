#pragma once

#include "core/fileio.h"
#include "core/heldtext.h"
#include "core/projectrecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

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
    // The lines whose own units hold five hyphens in a row, ascending: the
    // first of them that is still in the text is the marker line.
    std::vector<int> hyphenLines;
    int listDirty = 0;
    int listItemCount = 0;
    int markerLine = 0;
    // The project the held text belongs to: a pending write-back always goes to
    // this project's file, whatever index a caller passes.
    int textProject = NoProject;
    // Which of the project's files the held text came from (a ListKind): only a
    // list text is ever written back.
    int textKind = 0;
};

// The project table, held whole from start to exit.
struct ProjectTable {
    std::optional<std::vector<ProjectRecord>> projects;  // nullopt: no table held
    int projectCount = 0;
    int projectsDirty = 0;
    int projectListScrolls = 0;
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
    // A settings value could not be stored; told once a run.
    bool settingsNotStored = false;
    bool settingsNotStoredToTell = false;
};

// The application-wide state record. There is exactly one (app()); every
// subsystem reads and writes its fields directly.
struct AppContext {
    // Settings (readSettings/writeSettings).
    QString dataDir;  // empty: no data directory
    int32_t language = 0;
    int32_t blackStyle = 0;
    int32_t backupTarget = 0;
    int32_t currDay = 0;
    int32_t loggingOption = 0;

    // Texts.
    QString translatedString;  // last text read from a language file
    QString prefillText;  // what the item entry dialog shows when it opens

    ProjectTable table;
    ListText list;
    int openProject = NoProject;  // the project the item list screen shows
    int shownProject = NoProject;  // the same index, as the list rows' gestures read it
    PageState page;
    // The selected row of the history or archive viewer at the last Up or Down
    // key release, kept from one opening of either viewer to the next.
    int viewerLastKeyRow = -1;
    StoreTrouble trouble;

    bool hasDataDir() const { return !dataDir.isEmpty(); }
};

AppContext &app();

// The held record of project index `project`; nullptr for no project (no table
// held, or an index outside 0 to projectCount - 1).
ProjectRecord *projectRecord(int project);

// Puts every field back to its initial value (used by tests and at start).
void resetAppContext();
