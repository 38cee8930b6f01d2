#pragma once

#include "backup/backupengine.h"
#include "ui/kit/screen.h"

#include <chrono>
#include <functional>

class BackupProgressWindow;
class PictureButton;
class ProjectRows;
class QComboBox;
class QLabel;
class Store;
struct Settings;

// Where the places a backup can go are read from when a button is pressed:
// the system's volumes and folders, or a test's own.
using BackupPlacesSource = std::function<BackupPlaces()>;

// The target list's entries, by the item data each holds (settings.backupTarget).
inline constexpr int TargetStorageCard = 0;
inline constexpr int TargetDocumentsFolder = 1;

// The Backup screen: the target ("To Storage Card" or "To Documents Folder"),
// the time of the last successful backup, and the Backup and Restore buttons.
// It backs up store's data folder. A restore that finished reloads the project
// table into projectList's rows, so the project list shows the restored
// projects. Opened with openScreen<BackupScreen>(store, settings, projectList);
// "Done", "ok" and Escape close it, keeping the chosen target in settings for
// the run.
class BackupScreen : public Screen {
    Q_OBJECT
public:
    QString windowName() const override;
    BackupScreen(Store &store, Settings &settings, ProjectRows *projectList,
                 BackupPlacesSource places = systemBackupPlaces);
    ~BackupScreen() override;

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override;
    void command(int id) override;
    // While a backup or restore runs the program stays open: the work is
    // cancelled, and the program closes once the engine has stopped.
    bool programClosing() override;

    QComboBox *targetList() const { return targets_; }
    // What the closed target list shows of the chosen name: cut with "..." only
    // where even a smaller font leaves it too wide.
    QString shownTarget() const;
    QLabel *lastBackupValue() const { return lastValue_; }
    PictureButton *backupButton() const { return backup_; }
    PictureButton *restoreButton() const { return restore_; }

    // How long a backup or restore runs before its progress window opens.
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
    // The progress of the backup or restore that runs now; nullptr when none runs.
    BackupProgressWindow *runningWork() const { return running_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Tab and Shift+Tab go round the target list and the two buttons only.
    bool focusNextPrevChild(bool next) override;

private:
    void layOut();
    void keepTarget();
    void backUp();
    void restore();
    BackupResult run(BackupDirection direction);
    bool closeAfterRun();

    Store &store_;
    Settings &settings_;
    ProjectRows *projectList_;
    BackupPlacesSource places_;
    QLabel *targetLabel_;
    QComboBox *targets_;
    QLabel *lastLabel_;
    QLabel *lastValue_;
    PictureButton *backup_;
    PictureButton *restore_;
    std::chrono::milliseconds progressDelay_;
    BackupProgressWindow *running_ = nullptr;
    bool closeWhenStopped_ = false;
};
