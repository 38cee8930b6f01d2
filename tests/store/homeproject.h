#pragma once

#include "support/projectfixture.h"

#include "core/clock.h"
#include "store/listtext.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A project "Home" with its three files: the list holds `lines` and is loaded,
// the history and the archive hold only the byte-order mark. 20 items are
// completed, 2 of them today, and the clock reads 5 March, 14:07 (the load
// sets openCount to the list's item count).
class HomeProject : public testsupport::ProjectOnDisk {
public:
    explicit HomeProject(const QStringList &lines) : ProjectOnDisk(lines)
    {
        record().completedTotal = 20;
        record().completedToday = 2;
        pinClock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31)));
        getListData(store(), 0, ListKindList);
    }
    ~HomeProject() { unpinClock(); }
    HomeProject(const HomeProject &) = delete;
    HomeProject &operator=(const HomeProject &) = delete;

    QByteArray history() const { return testsupport::readBytes(historyPath()); }
    QByteArray archive() const { return testsupport::readBytes(archivePath()); }
    QByteArray log() const { return testsupport::readBytes(logPath()); }
};

// A history line written while the clock reads as HomeProject pins it.
inline QByteArray historyLine(const QString &markAndText)
{
    return testsupport::utf16(QStringLiteral("05.03,14:07 - ") + markAndText +
                              QStringLiteral("\r\n"));
}
