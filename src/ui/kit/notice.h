#pragma once

#include <QString>
#include <QStringList>

// How long a notice stays up.
inline constexpr int NoticeShownMs = 5000;

// A short notice over the bottom of the screen area, just above the soft-key
// bar, in the style the program paints in: one line or a few, for
// NoticeShownMs, taking no input (what is under it stays usable). A second
// notice while one is up adds its lines under the first, and the time starts
// again. Nothing is shown without a frame.
void showNotice(const QStringList &lines);

// The lines of the notice up now; empty when none is.
QStringList shownNotice();
