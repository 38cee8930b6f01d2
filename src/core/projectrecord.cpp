#include "core/projectrecord.h"

QString cutProjectName(QStringView text)
{
    qsizetype length = std::min<qsizetype>(text.size(), ProjectNameMaxLength);
    if (length > 0 && length < text.size() && text[length - 1].isHighSurrogate() &&
        text[length].isLowSurrogate())
        --length;
    return text.left(length).toString();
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
    name.fill(0);
    for (qsizetype i = 0; i < cut.size(); ++i)
        name[size_t(i)] = cut[i].unicode();
}
