/*
 * Keeps the first units of a text, one fewer where the last would be a high surrogate; a negative
 * limit keeps none.
 */
#include "core/textcut.h"

#include <algorithm>

QString cutToUnits(QStringView text, qsizetype units)
{
    if (text.size() < units)
        return text.toString();
    qsizetype length = std::max<qsizetype>(units, 0);
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    return text.left(length).toString();
}
