#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// The index that stands for "no project". Every operation that takes a project
// index treats an index above NoProject - 1 as no project.
inline constexpr int NoProject = 999999;

inline constexpr int ProjectNameUnits = 40;  // name field, terminator included
inline constexpr int ProjectNameMaxLength = 39;
inline constexpr int ProjectRecordSize = 100;  // bytes in "proj.dat"

// A counter stops at the ends of int32 instead of wrapping: a "proj.dat" may
// hold any value in it.
inline void raiseCounter(int32_t &counter)
{
    if (counter < INT32_MAX)
        ++counter;
}

inline void lowerCounter(int32_t &counter)
{
    if (counter > INT32_MIN)
        --counter;
}

// text cut to the 39 units a record holds, never between the two halves of a
// surrogate pair.
QString cutProjectName(QStringView text);

// One project as it is held in memory. Its 100-byte little-endian file form is
// read and written in one place (store/projecttable.cpp).
struct ProjectRecord {
    std::array<char16_t, ProjectNameUnits>
        name {};  // NUL-terminated; name[0] == 0 marks a deleted record
    int32_t openCount = 0;
    int32_t completedTotal = 0;
    int32_t completedToday = 0;
    int32_t currentLine = 0;
    int32_t backlogPasses = 0;

    bool isDeleted() const { return name[0] == 0; }

    // The name up to its terminator; a name field without one gives all 40 units.
    QString nameString() const;

    // Copies cutProjectName(text) and zero-fills the rest of the field.
    void setName(QStringView text);
};
