#pragma once

#include <QString>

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

// Loads "proj.dat" (or the default table "Home"/"Work") and rebuilds the rows.
// rows may be null (no screen). Returns the record count.
int getProjectData(ProjectRows *rows);

// Writes the table atomically when it is marked changed; the mark is cleared
// only after the new file is committed.
void saveProjectData();

// Why a new project's name cannot be used.
enum class ProjectNameProblem {
    None,
    Empty,
    InvalidCharacter,  // control character, U+0000, lone surrogate, < > : " / \ | ? *
    BadEnding,  // ends in a dot or a blank
    Reserved,  // ".", "..", device names, language-file names
    AlreadyExists,  // a project of that name, or one of its files
};

// The checks createNewProject makes, with the name cut to 39 units first.
ProjectNameProblem checkNewProjectName(const QString &name);

// Creates the project's three files and appends its record. 1 created, 0 not.
int createNewProject(const QString &name);

// Deletes the project's three files and its record, then reloads (getProjectData).
void removeProject(ProjectRows *rows, int index);

// Resets every completedToday when the day of the month has changed, and stores currDay.
void checkDailyStatistics();
