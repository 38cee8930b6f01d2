/*
 * Moves a project's name between a string and the record's fixed, zero-padded field.
 */
#include "core/projectrecord.h"

#include "core/textcut.h"

QString cutProjectName(QStringView text)
{
    return cutToUnits(text, ProjectNameMaxLength);
}

QString ProjectRecord::nameString() const
{
    qsizetype length = 0;
    while (length < ProjectNameUnits && name[length] != 0)
        ++length;
    return QString(reinterpret_cast<const QChar *>(name.data()), length);
}

void ProjectRecord::setName(QStringView text)
{
    const QString cut = cutProjectName(text);
    // Clearing first removes the old name's tail and leaves a terminator after even a 39-unit
    // name.
    name.fill(0);
    for (qsizetype i = 0; i < cut.size(); ++i)
        name[size_t(i)] = cut[i].unicode();
}
