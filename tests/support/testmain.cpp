/*
 * Fixes the environment of a test run and owns its temporary folder.
 */
#include "testmain.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

namespace testsupport {

namespace {
// Null until pinEnvironment has run, so runFolder needs that call first.
QTemporaryDir *theRunFolder = nullptr;
}

void pinEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C");
    // tzset, next, makes the C library take up this TZ.
    qputenv("TZ", "UTC");
    ::tzset();
    theRunFolder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zorvane-test-XXXXXX"));
    const QString config = theRunFolder->path() + QStringLiteral("/config");
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(theRunFolder->path() + QStringLiteral("/share")));
    qputenv("HOME", QFile::encodeName(theRunFolder->path()));
    QLocale::setDefault(QLocale::c());
    // Deleting the QTemporaryDir also removes the folder and what the tests left in it.
    std::atexit([] { delete theRunFolder; });
}

QString runFolder()
{
    return theRunFolder->path();
}

}  // namespace testsupport
