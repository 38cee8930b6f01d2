#pragma once

#include "support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>

#include <map>

// History lines as the item operations write them; "wide" ones are wider than
// a row of 240 pixels and short enough to wrap onto two lines.
inline QString historyLine(int n)
{
    return QStringLiteral("05.03,14:%1 - x item %2").arg(n % 60, 2, 10, QLatin1Char('0')).arg(n);
}

inline QString wideLine(int n)
{
    return QStringLiteral("05.03,14:07 - x a long item %1 that wraps").arg(n);
}

inline QStringList historyLines(int count, const QList<int> &wideAt = {})
{
    QStringList lines;
    for (int n = 0; n < count; ++n)
        lines.append(wideAt.contains(n) ? wideLine(n) : historyLine(n));
    return lines;
}

// Every file of a folder with its bytes.
inline std::map<QString, QByteArray> folderBytes(const QString &dir)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(dir).relativeFilePath(path)] = testsupport::readBytes(path);
    }
    return files;
}
