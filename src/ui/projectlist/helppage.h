#pragma once

#include <QString>

// Opens the help page zorvane.htm at one of its sections (#main unless told)
// in the desktop's browser. The page is read from the shipped folder
// (core/shippeddata.h) and written to the user's runtime folder first. False
// when it could not be found, written or opened.
bool openHelpPage(const QString &section = QStringLiteral("main"));

// Where openHelpPage() writes the page.
QString helpPagePath();
