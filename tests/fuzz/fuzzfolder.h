#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: one data directory for the whole run (in
// TMPDIR), set afresh as app().dataDir for every input.
namespace fuzzfolder {

// A fresh context with the data directory set and nothing held.
QString freshDataDir();

void writeFile(const QString &path, const uint8_t *data, size_t size);
QByteArray readFile(const QString &path);

// Ends the run with a message: a property the input broke.
[[noreturn]] void fail(const char *what);

}  // namespace fuzzfolder
