#pragma once

#include "cli/request.h"

#include <QString>
#include <QStringList>

#include <optional>

// What zorvane-cli's arguments ask for: a request to carry out, or an answer
// given at once (the help, the version, a usage error with exit code 2).
struct CommandLine {
    std::optional<Request> request;
    Reply immediate;
    QString dataDir;  // --data-dir as given; empty: the settings store's InstallDir
    QString importFile;  // import: the file to read, "-" for standard input
};

// arguments: without the program's name.
CommandLine parseCommandLine(const QStringList &arguments);

QString helpText();
