#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimer>

// True for a name in the data folder whose change the program takes in: proj.dat,
// a project's list, history or archive (any ".txt" or ".dat"), and a sync
// engine's conflict copy of one. False for the temporary files of sync engines
// (".syncthing.NAME.tmp", "~syncthing~NAME.tmp") and of the program's own saves
// and copies, which come and go as a file is replaced.
bool isWatchedDataFileName(QStringView name);

// Watches one data folder for what another program does to its files: the
// folder itself (a file replaced by a rename, as sync engines and the
// program's own saves replace files, is a change of the folder and drops the
// file's own watch) and each data file in it (a write in place). Every event
// is followed, a few hundred milliseconds after the first of a burst, by one
// look at the folder; the files are watched anew after each look. A look at
// an unchanged folder reads its names and costs one stat for each file
// reported written, none for the rest, so the program's own saves, which
// come back as events too, cost next to nothing here.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int SettleMs = 300;

    explicit FolderWatch(QString folder, QObject *parent = nullptr, int settleMs = SettleMs);

    const QString &folder() const { return folder_; }
    // The data files as last seen, by name, sorted.
    QStringList files() const;
    // The looks made and the stats they took, for the cost checks.
    int looks() const { return looks_; }
    int stats() const { return stats_; }

    // Looks at the folder at once, as after an event.
    void lookNow();

signals:
    // Data files that came, went or changed since the last look (by name,
    // sorted); not emitted when none did.
    void changed(const QStringList &names);

private:
    struct Seen {
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const Seen &) const = default;
    };

    void folderEvent();
    void fileEvent(const QString &path);
    void look();
    QHash<QString, quint64> readNames();
    bool statFile(const QString &name, Seen &seen);
    void watchAgain();

    QString folder_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QHash<QString, Seen> seen_;
    bool folderChanged_ = false;
    QSet<QString> written_;
    int looks_ = 0;
    int stats_ = 0;
};
