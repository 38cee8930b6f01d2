/*
 * Keeps the one state record in static storage; a reset assigns over it, so references from app()
 * survive but projectRecord pointers do not.
 */
#include "core/appcontext.h"

namespace {
AppContext theContext;
}

AppContext &app()
{
    return theContext;
}

ProjectRecord *projectRecord(int project)
{
    ProjectTable &table = theContext.table;
    if (!table.projects || project < 0 || project >= table.projectCount ||
        size_t(project) >= table.projects->size())
        return nullptr;
    return &(*table.projects)[size_t(project)];
}

void resetAppContext()
{
    theContext = AppContext {};
}
