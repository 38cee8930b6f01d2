#pragma once

#include <QString>

// Opens the help page zorvane.htm at one of its sections (#main unless told)
// in the desktop's browser. The page travels inside the program and is
// written to the user's runtime folder first. False when it could not be
// written or opened.
bool openHelpPage(const QString &section = QStringLiteral("main"));

// Where openHelpPage() writes the page.
QString helpPagePath();
