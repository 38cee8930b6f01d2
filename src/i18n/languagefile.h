#pragma once

#include "i18n/stringid.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// A language file is a few kilobytes; a larger one is not read (English is shown),
// so a stray huge file cannot stall every lookup.
inline constexpr qint64 LanguageFileMaxBytes = 1024 * 1024;

// The longest stretch from the LF before an entry's id to the CR after its text.
inline constexpr int LanguageEntryMaxUnits = 259;

// The text of a language file as the lookup sees it: its bytes taken as 16-bit
// little-endian units (an odd last byte is the low half of a last unit), ending
// before the first U+0000. nullopt when the path is not an existing regular
// file, cannot be read, or is larger than LanguageFileMaxBytes.
std::optional<QString> readLanguageFile(const QString &path);

// The bytes of a language file, under the same conditions as readLanguageFile.
std::optional<QByteArray> readLanguageFileBytes(const QString &path);

// The text the lookup sees in a language file's bytes (as readLanguageFile).
QString languageFileText(const QByteArray &bytes);

// True when bytes are a language file exactly as some version of Zorvane
// shipped it (earlier versions copied them into the data folder at its set-up),
// or exactly as the shipped file at shippedPath holds it now: such a copy is
// no translation of the user's and gives way to the shipped file.
bool isUnchangedShippedCopy(const QByteArray &bytes, const QString &shippedPath);

// The language file the lookups read for a language, and its bytes: the data
// folder's own when the user made or changed it there, else the shipped one in
// shippedDir (the data folder's unchanged copy when no shipped one can be
// read). nullopt when there is none, and for English.
struct ChosenLanguageFile {
    QString path;
    QByteArray bytes;
};
std::optional<ChosenLanguageFile> chooseLanguageFile(const QString &dataDir,
                                                     const QString &shippedDir, int language);

// The path of chooseLanguageFile, or empty.
QString languageFilePath(const QString &dataDir, const QString &shippedDir, int language);

// The text of the first entry "LF id = text CR" for id in text, or "" when there
// is none, it has no CR after it, or it is longer than LanguageEntryMaxUnits.
QString findLanguageEntry(QStringView text, StringId id);
