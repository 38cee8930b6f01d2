#pragma once

#include "core/settings.h"
#include "store/store.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: one data directory for the whole run (in
// TMPDIR), emptied for every input.
namespace fuzzfolder {

// One input's data directory: the run's folder emptied, with settings and a
// store of its own on it, nothing held; the interface in English, the log in
// the folder and no trace lines.
class FreshFolder {
public:
    FreshFolder();
    FreshFolder(const FreshFolder &) = delete;
    FreshFolder &operator=(const FreshFolder &) = delete;

    QString path(const QString &fileName) const { return dir + QLatin1Char('/') + fileName; }

    const QString dir;
    Settings settings;
    Store store;
};

void writeFile(const QString &path, const uint8_t *data, size_t size);
QByteArray readFile(const QString &path);

// Ends the run with a message: a property the input broke.
[[noreturn]] void fail(const char *what);

}  // namespace fuzzfolder
