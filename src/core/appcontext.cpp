#include "core/appcontext.h"

namespace {
AppContext theContext;
}

AppContext &app()
{
    return theContext;
}

void resetAppContext()
{
    theContext = AppContext {};
}
