#pragma once

#include <QString>

// The folder of the files Zorvane ships beside the program: the language files
// "lg_DE.txt", "lg_IT.txt", "lg_FR.txt" (read from here, never copied into a
// data folder) and the help page "zorvane.htm". Found once per call, so a test
// can lay out a folder and look again.
//
// An installed program finds it as "../share/zorvane" from the folder of its
// executable (/usr/bin/zorvane reads /usr/share/zorvane); the build tree is laid
// out the same way (build/bin/zorvane, build/share/zorvane). A program linked
// with the embedded copies (the test suites) falls back to ":/data". Empty when
// neither holds the help page.
QString shippedDataDir();

// The same lookup for an executable in executableDir.
QString shippedDataDirBeside(const QString &executableDir);

// The help page's file name inside the shipped folder.
inline constexpr const char *HelpPageName = "zorvane.htm";
