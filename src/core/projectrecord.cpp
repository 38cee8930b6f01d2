#include "core/projectrecord.h"

QString ProjectRecord::nameString() const
{
    qsizetype length = 0;
    while (length < ProjectNameUnits && name[length] != 0)
        ++length;
    return QString(reinterpret_cast<const QChar *>(name.data()), length);
}

void ProjectRecord::setName(QStringView text)
{
    qsizetype length = std::min<qsizetype>(text.size(), ProjectNameMaxLength);
    if (length > 0 && length < text.size() && text[length - 1].isHighSurrogate())
        --length;
    name.fill(0);
    for (qsizetype i = 0; i < length; ++i)
        name[i] = text[i].unicode();
}
