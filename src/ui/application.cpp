/*
 * Ends a run by writing settings, window geometry and changed projects, then emptying the shared
 * state.
 */
#include "ui/application.h"

#include "core/appcontext.h"
#include "core/log.h"
#include "core/settings.h"
#include "store/projecttable.h"
#include "ui/frame.h"

void runShutdownSequence()
{
    if (tracing())
        writeLog("Shutting down...");
    writeSettings();
    if (Frame *frame = Frame::instance())
        frame->rememberGeometry();
    AppContext &ctx = app();
    if (ctx.table.projectsDirty)
        saveProjectData();
    // Only after the save: the projects are gone from here on.
    ctx.dataDir.clear();
    ctx.table.projects.reset();
}
