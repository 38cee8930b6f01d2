#pragma once

#include "core/settings.h"
#include "store/store.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The project list screen's side of getProjectData: the rows it shows and the
// sizes the scroll estimate needs. The store includes no widget header; the
// screen implements this, and tests use a plain recording implementation.
class ProjectRows {
public:
    virtual ~ProjectRows() = default;
    virtual void deleteAllRows() = 0;
    virtual void insertRow(int position, int itemData) = 0;
    virtual void setColumnWidth(int width) = 0;
    virtual void refresh() = 0;
    virtual int screenHeight() const = 0;  // pixels
    virtual int clientWidth() const = 0;  // pixels
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
};

// The starter lists that --data-dir writes into a new data directory: "Home"
// and "Work", with the items each starts with. Their item counts are the
// default table's counts (getProjectData), so the first start finds them right.
QStringList starterProjects();
QStringList starterItems(const QString &project);

// Saves a changed table, then loads "proj.dat" (the default table "Home"/"Work",
// marked changed, when there is no readable file; an empty table when there is
// no data directory) and rebuilds the rows. A changed table that cannot be
// saved is kept in memory, still marked changed, without its deleted records.
// rows may be null (no screen). Returns the record count.
int getProjectData(Store &store, ProjectRows *rows);

// The records of the "proj.dat" at path, read as loadTable reads them but
// without a Store (a backup folder's table, or a data folder's read from
// another thread); nullopt when it is missing, a link, cannot be read, or is
// not a whole number of records (no table this program wrote).
std::optional<std::vector<ProjectRecord>> readProjectTableFile(const QString &path);

// Takes in what another program (a sync engine) wrote into "proj.dat" since
// the table was read or saved: the records are merged (store/tablemerge.h)
// into the held table. With forSave (a save follows) the table stays marked
// changed when the merge differs from the file in anything; else only when it
// was changed here and its counters differ from the file's (the reading
// position alone is never written back). True when the held table changed;
// an unmoved file costs a stat. Every save of the table does this first.
bool takeInTableFileChange(Store &store, bool forSave);

// Writes the table atomically when it is marked changed; the mark is cleared
// only after the new file is committed. A "proj.dat" that exists but cannot be
// read is never replaced.
void saveProjectData(Store &store);

// Why a new project's name cannot be used.
enum class ProjectNameProblem {
    None,
    Empty,
    InvalidCharacter,  // control character, U+0000, lone surrogate, < > : " / \ | ? *
    InvisibleCharacter,  // format character (U+202E, U+200B...), U+2028, U+2029
    BadEnding,  // ends in a dot or a blank
    LeadingBlank,
    Reserved,  // ".", "..", device names, language-file names
    // A project of that name (compared in NFC, ignoring case), or one of its
    // files, unless those files are only what an interrupted creation left.
    AlreadyExists,
};

// The checks createNewProject makes, with the name cut to 39 units first.
ProjectNameProblem checkNewProjectName(Store &store, const QString &name);

// Creates the project's three files (all or none, never over an existing file
// other than what an interrupted creation left) and appends its record, with
// the name cut to 39 units, then saves the table. 1 created, 0 not.
int createNewProject(Store &store, const QString &name);

// Deletes the project's record and saves the table (getProjectData reloads it),
// then moves its three files to the trash (deletes them where there is none,
// see projectFilesGoToTrash), but none that another record uses too. When the
// table cannot be saved nothing is deleted: the record and its files stay, and
// the failure is noted as for any table save.
void removeProject(Store &store, ProjectRows *rows, int index);

// Resets every completedToday when the day of the month has changed, and keeps
// the day in currDay and in the settings store; a store that cannot take it
// (see storeSettings) leaves the day held all the same, so the reset runs once.
void checkDailyStatistics(Store &store, Settings &settings);

// Writes record `project`'s openCount into "proj.dat" where the file holds it:
// four bytes at a four-byte boundary, which lie in one disk sector, so the
// file is never torn, then syncs it. For a table that was loaded from the file
// or saved to it with nothing changed since but that counter; the record on
// disk must still carry the project's name and the count before the change
// (oldOpenCount), else nothing is written. The mark is cleared when written;
// false means the caller saves the table as usual.
bool saveOpenCountInPlace(Store &store, int project, int32_t oldOpenCount);

// Saves a changed table by writing, in place, only the bytes in which
// "proj.dat" differs from it, when the file has the table's size and those
// bytes lie within one 512-byte disk sector (a command's new counters), so the
// file is never torn; then syncs it. Spares a command the new file, its
// rename and the folder's sync. A write that fails is undone. The mark is
// cleared when written; false means the caller saves the table as usual.
bool saveTableChangeInPlace(Store &store);
