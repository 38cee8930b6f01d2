#pragma once

#include "i18n/stringid.h"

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

// The text of the first entry "LF id = text CR" for id in text, or "" when there
// is none, it has no CR after it, or it is longer than LanguageEntryMaxUnits.
QString findLanguageEntry(QStringView text, StringId id);
