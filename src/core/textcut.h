#pragma once

#include <QString>
#include <QStringView>

// text cut to at most `units` UTF-16 code units, never between the two halves
// of a surrogate pair: a cut that would keep only the first half of a pair is
// made one unit earlier. A text of exactly `units` units that ends in a first
// half loses it too: an edit field with a length limit keeps the first half of
// a pair typed at its limit and drops the second.
QString cutToUnits(QStringView text, qsizetype units);
