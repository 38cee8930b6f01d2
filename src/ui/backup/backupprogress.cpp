#include "ui/backup/backupprogress.h"

#include "i18n/strings.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int BarSteps = 1000;
constexpr int WaitTickMs = 20;

// Bytes tell the time a copy takes better than files do; a data folder of
// empty files has only its files to count.
int barValue(const BackupProgress &progress)
{
    if (progress.bytesTotal > 0)
        return int(std::min<qint64>(BarSteps, progress.bytesDone * BarSteps / progress.bytesTotal));
    if (progress.filesTotal > 0)
        return std::min(BarSteps, progress.filesDone * BarSteps / progress.filesTotal);
    return 0;
}

}  // namespace

BackupProgressWindow::BackupProgressWindow(QWidget *owner, const QString &label,
                                           std::chrono::milliseconds delay)
    : owner_(owner), label_(label), delay_(delay)
{
    running_.start();
}

// Without a window manager nothing hands the activation back to the window
// below, and its keys would stay dead until the next click.
BackupProgressWindow::~BackupProgressWindow()
{
    if (!dialog_)
        return;
    dialog_.reset();
    if (owner_ && owner_->window()->isVisible())
        owner_->window()->activateWindow();
}

BackupProgressCallback BackupProgressWindow::callback()
{
    return [this](const BackupProgress &progress) { return report(progress); };
}

bool BackupProgressWindow::report(const BackupProgress &progress)
{
    if (!dialog_ && !cancelled_ && running_.elapsed() >= delay_.count())
        open();
    if (dialog_) {
        dialog_->setValue(barValue(progress));
        // The window is modal: the events it lets through are its own.
        QCoreApplication::processEvents();
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !cancelled_;
}

bool BackupProgressWindow::waitUntil(const std::function<bool()> &over)
{
    // Wakes the wait below when no other event comes.
    QTimer tick;
    tick.start(WaitTickMs);
    while (!over()) {
        if (!report(BackupProgress {}))
            return false;
        QCoreApplication::processEvents(
            QEventLoop::WaitForMoreEvents |
            (dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
    }
    return true;
}

void BackupProgressWindow::open()
{
    dialog_ = std::make_unique<QProgressDialog>(owner_ ? owner_->window() : nullptr);
    dialog_->setObjectName(QStringLiteral("backupProgress"));
    dialog_->setWindowTitle(QStringLiteral("Zorvane"));
    dialog_->setLabelText(label_);
    dialog_->setCancelButtonText(getString(Text::Cancel));
    dialog_->setRange(0, BarSteps);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setWindowModality(Qt::ApplicationModal);
    QObject::connect(dialog_.get(), &QProgressDialog::canceled, [this] { cancelled_ = true; });
    // Escape rejects the dialog without the canceled signal: it would only hide
    // the window while the work went on.
    QObject::connect(dialog_.get(), &QDialog::rejected, [this] { cancelled_ = true; });
    dialog_->show();
}
