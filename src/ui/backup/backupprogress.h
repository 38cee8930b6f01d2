#pragma once

#include "backup/backupengine.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// How long a backup or restore runs before its progress window opens.
inline constexpr std::chrono::milliseconds BackupProgressDelay {500};

// The progress of one backup or restore, heard from the engine on the user
// interface thread. Once the work has run longer than the delay a modal
// window shows a bar and Cancel; before that the program's windows are only
// repainted, so no click reaches them while the files are copied.
class BackupProgressWindow {
public:
    BackupProgressWindow(QWidget *owner, const QString &label,
                         std::chrono::milliseconds delay = BackupProgressDelay);
    ~BackupProgressWindow();
    BackupProgressWindow(const BackupProgressWindow &) = delete;
    BackupProgressWindow &operator=(const BackupProgressWindow &) = delete;

    // What the engine calls; it returns false once the work is to stop.
    BackupProgressCallback callback();

    // Shows the progress as the engine's reports do (the window after the
    // delay, Cancel) until over() holds, looking again whenever an event
    // arrives and every few milliseconds; false when cancelled first.
    bool waitUntil(const std::function<bool()> &over);

    // Stops the work at the engine's next report (the program is closing).
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    // The window, once it has opened (nullptr before).
    QProgressDialog *dialog() const { return dialog_.get(); }

private:
    bool report(const BackupProgress &progress);
    void open();

    QPointer<QWidget> owner_;
    QString label_;
    std::chrono::milliseconds delay_;
    QElapsedTimer running_;
    std::unique_ptr<QProgressDialog> dialog_;
    bool cancelled_ = false;
};
