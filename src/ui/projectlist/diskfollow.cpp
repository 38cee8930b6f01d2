#include "ui/projectlist/diskfollow.h"

#include "core/log.h"
#include "i18n/synctexts.h"
#include "store/projectfiles.h"
#include "store/store.h"
#include "ui/find/findscreen.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/kit/notice.h"
#include "ui/viewers/viewerscreen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// While something may not be disturbed, whether it has closed is looked at this often.
constexpr int RetryMs = 200;

// A line named in the notice is cut to this many characters.
constexpr qsizetype NamedLineChars = 60;

QString cutForNotice(const QString &text)
{
    return text.size() <= NamedLineChars ? text : text.left(NamedLineChars - 1) + QChar(0x2026);
}

}  // namespace

DiskFollower::DiskFollower(Store &store, Screen *baseScreen, std::function<void()> showTable)
    : QObject(baseScreen), store_(store), baseScreen_(baseScreen), showTable_(std::move(showTable)),
      watch_(store.dataDir, this)
{
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, &DiskFollower::takeInWhenFree);
    connect(&watch_, &FolderWatch::changed, this, &DiskFollower::folderChanged);
    if (Frame *frame = Frame::instance())
        connect(frame, &Frame::topScreenChanged, this, [this] {
            if (waiting_)
                QMetaObject::invokeMethod(this, &DiskFollower::takeInWhenFree,
                                          Qt::QueuedConnection);
        });
    // What came while the program was not running: conflict copies left in
    // the folder, and a table or list changed since (a sync engine that
    // delivered as the program started).
    waiting_ = true;
    QMetaObject::invokeMethod(this, &DiskFollower::takeInWhenFree, Qt::QueuedConnection);
}

void DiskFollower::folderChanged(const QStringList &names)
{
    for (const QString &name : names) {
        if (!changedNames_.contains(name))
            changedNames_.append(name);
    }
    waiting_ = true;
    takeInWhenFree();
}

bool DiskFollower::mayTakeInNow() const
{
    if (programIsClosing() || !store_.hasDataDir() || store_.backupRunning)
        return false;
    if (QApplication::activePopupWidget() || shownMessageBox())
        return false;
    const Frame *frame = Frame::instance();
    const Screen *top = frame ? frame->topScreen() : nullptr;
    return top == baseScreen_ || qobject_cast<const ItemListScreen *>(top) ||
        qobject_cast<const ViewerScreen *>(top) || qobject_cast<const FindScreen *>(top);
}

void DiskFollower::takeInWhenFree()
{
    if (!waiting_)
        return;
    if (!mayTakeInNow()) {
        if (!programIsClosing())
            retry_.start();
        return;
    }
    waiting_ = false;
    takeIn();
}

void DiskFollower::takeIn()
{
    const QStringList names = std::exchange(changedNames_, {});
    QStringList notice = mergeConflictCopies(names);
    Screen *top = Frame::instance() ? Frame::instance()->topScreen() : nullptr;
    // Find shows the lines of the screen it was opened over, which follows too.
    auto *find = qobject_cast<FindScreen *>(top);
    if (find)
        top = find->opener();
    auto *items = qobject_cast<ItemListScreen *>(top);
    const ItemListScreen::Place place = items ? items->place() : ItemListScreen::Place {};
    const TakenInChanges taken = takeInChangesFromDisk(store_);
    // The rows first: the item list and the viewer find their project's row
    // in the table as the rows now show it.
    if (taken.tableChanged || taken.countsCorrected)
        showTable_();
    if (items)
        items->followChanges(place, taken);
    if (auto *viewer = qobject_cast<ViewerScreen *>(top))
        viewer->followChanges(names);
    if (find)
        find->followChanges(names, taken);
    if (taken.any())
        notice.prepend(syncText(SyncText::Merged));
    for (const QString &line : taken.keptTwice)
        notice.append(syncText(SyncText::KeptTwice).arg(cutForNotice(line)));
    showNotice(notice);
    if (tracing())
        writeLog(QByteArrayLiteral("changes from disk taken in"));
    emit followed(taken);
}

// At the start every file of the folder is looked at; later only those the
// watch reported.
QStringList DiskFollower::conflictCopiesAmong(const QStringList &names)
{
    const QStringList files = std::exchange(lookAtWholeFolder_, false)
        ? QDir(store_.dataDir).entryList(QDir::Files | QDir::Hidden)
        : names;
    QStringList copies;
    for (const QString &name : files) {
        if (conflictCopyOriginal(name))
            copies.append(name);
    }
    return copies;
}

// Each copy is merged into its file and goes to the trash once its file holds
// all of it; a copy is never deleted, so one that cannot go stays, and so
// does one that could not be merged (told once).
QStringList DiskFollower::mergeConflictCopies(const QStringList &names)
{
    QStringList copies = conflictCopiesAmong(names);
    copies.removeIf([this](const QString &name) { return toldCopies_.contains(name); });
    QStringList told;
    for (const MergedCopy &copy : ::mergeConflictCopies(store_, copies)) {
        // One that stays is told once.
        if (copy.outcome != MergedCopy::Trashed)
            toldCopies_.insert(copy.name);
        static constexpr SyncText texts[] = {SyncText::CopyMerged, SyncText::CopyKept,
                                             SyncText::CopyNotMerged};
        told.append(syncText(texts[copy.outcome]).arg(copy.name));
    }
    return told;
}
