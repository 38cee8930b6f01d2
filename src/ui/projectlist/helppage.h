#pragma once

#include <QString>

// Shows the help page zorvane.htm at one of its sections (#main unless told):
// in the desktop's browser, the page read from the shipped folder
// (core/shippeddata.h) and written to the user's runtime folder first; or,
// when that cannot be done (no browser, nowhere to write it), on the program's
// own help screen, returning when that screen closes. False only when the page
// could not be found at all.
bool openHelpPage(const QString &section = QStringLiteral("main"));

// Where openHelpPage() writes the page.
QString helpPagePath();
