#pragma once

#include "backup/backupengine.h"
#include "store/store.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// Where the daily backups of the data folder are kept: the folder beside it
// named "<data folder>-daily-backups" ("" without a data folder). Beside and
// not inside, so it outlives a data folder that is lost, and each data folder
// has its own.
QString dailyBackupRoot(const Store &store);

enum class DailyBackupOutcome {
    Made,  // today's folder was made and older ones beyond the kept number removed
    AlreadyMadeToday,
    NothingToCopy,  // no data folder, or no file in it takes part
    Failed,  // logged; the earlier backups are as they were
    Stopped,  // stopped before it was whole: no dated folder was made
};

struct DailyBackupResult {
    DailyBackupOutcome outcome = DailyBackupOutcome::NothingToCopy;
    QString folder;  // today's folder (made or meant)
    int filesFailed = 0;
};

inline constexpr int DailyBackupsKept = 7;

// Today's backup as far as the store's thread decides it: the store settled
// (the lists on their way written, a changed table saved) and whether root
// holds a folder of today's date (yyyy-MM-dd, by the program's clock). The
// copy itself needs only what is named here.
struct DailyBackupJob {
    DailyBackupResult decided;  // Made while a copy is still to be made
    QString dataDir;
    QString root;
    int kept = DailyBackupsKept;

    bool needsCopy() const { return decided.outcome == DailyBackupOutcome::Made; }
};

DailyBackupJob prepareDailyBackup(Store &store, const QString &root, int kept = DailyBackupsKept);

// The copy of a job that needs one, on any thread: it touches no Store. The
// folder is filled under the name ".filling-<date>" (what an earlier try left
// there is removed first) and takes its date only when every file was copied,
// so a dated folder is always whole and a failed day is tried again at the
// next start; after a new one is made, only the newest `kept` dated folders
// stay. progress is the engine's (returning false stops the copy, and the
// filling folder is removed). A failure is written to the log (which takes
// lines from any thread) whatever the logging setting.
DailyBackupResult copyDailyBackup(const DailyBackupJob &job,
                                  const BackupProgressCallback &progress = {});

// Both parts on the calling thread, one after the other.
DailyBackupResult makeDailyBackup(Store &store, const QString &root, int kept = DailyBackupsKept);

// The daily backup as the window makes it: the store's part on the store's
// thread, the copy on a thread of its own, so that no paint and no input
// waits for it; the removal of the days no longer kept follows on that thread
// after finished, and the program's end (stop()) waits for it. It is a child
// of the store, so whoever holds the store finds it (dailyBackupRunOf): the
// Backup screen's restore waits while it copies. While it copies (isRunning)
// the window answers a command of zorvane-cli with "try again", as it does
// while store.backupRunning is set;
// that flag itself is left to the Backup screen's runs, whose end puts back
// the value they found. The window's own writes go on during the copy: every
// data file is replaced whole by a rename, or grows by lines appended one
// write each, and the copy reads each file through what it opened, so every
// copied file is whole; a change written meanwhile is in the data folder as
// always, and in the next day's backup. The store must outlive this object.
class DailyBackupRun;

// The daily backup run made for store (nullptr when none was).
DailyBackupRun *dailyBackupRunOf(Store &store);

class DailyBackupRun : public QObject {
    Q_OBJECT
public:
    explicit DailyBackupRun(Store &store);
    // Stops a copy that still runs (stop()).
    ~DailyBackupRun() override;
    DailyBackupRun(const DailyBackupRun &) = delete;
    DailyBackupRun &operator=(const DailyBackupRun &) = delete;

    // Decides on the store's thread and starts the copy when today's folder is
    // missing; once only, later calls do nothing. Without a copy, finished is
    // emitted before it returns.
    void start(const QString &root, int kept = DailyBackupsKept);
    // True while the copy reads the data folder (the older days may still be
    // being removed after it).
    bool isRunning() const { return copying_; }
    // Cancels a copy that runs and waits until its thread has ended: a copy
    // cut short is removed and never takes the dated name. The program's end
    // calls it, so it never waits for a copy it will not keep, but does for
    // the removal of the days no longer kept.
    void stop();
    bool stopping() const { return stopping_; }

    // For tests: heard on the copying thread at every step of the copy (before
    // the first file, after each file and each megabyte), before the stop is
    // looked at.
    void setStepHook(std::function<void()> hook) { stepHook_ = std::move(hook); }

signals:
    // On the store's thread, once the copy has ended (isRunning is false).
    void finished(const DailyBackupResult &result);

private:
    Store &store_;
    std::thread worker_;
    std::atomic<bool> copying_ {false};
    std::atomic<bool> stopping_ {false};
    std::function<void()> stepHook_;
    bool started_ = false;
};
