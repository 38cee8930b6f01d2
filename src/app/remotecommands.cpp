#include "app/remotecommands.h"

#include "backup/backupengine.h"
#include "cli/commands.h"
#include "cli/protocol.h"
#include "cli/replyjournal.h"
#include "core/datapaths.h"
#include "core/log.h"
#include "i18n/strings.h"
#include "store/projecttable.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/kit/frame.h"
#include "ui/kit/modal.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/recurring/recurringscreen.h"

#include <QDir>
#include <QFileInfo>

namespace {

// While a command works on another data directory, the log and the language
// files are that directory's, as in a zorvane-cli of its own; the window's
// come back afterwards.
class OtherFolderOpen {
public:
    OtherFolderOpen(const QString &other, const Store &own, const Settings &settings)
        : own_(own), language_(settings.language)
    {
        setLogFolder(other);
        setInterfaceLanguage(language_, other);
    }
    ~OtherFolderOpen()
    {
        setLogFolder(own_.dataDir);
        setInterfaceLanguage(language_, own_.dataDir);
    }
    OtherFolderOpen(const OtherFolderOpen &) = delete;
    OtherFolderOpen &operator=(const OtherFolderOpen &) = delete;

private:
    const Store &own_;
    int language_;
};

// A command for another data directory than the window's: it works on a store
// of that directory's own, with a copy of the window's settings, as
// zorvane-cli would in a process of its own, so the window's store is not
// touched and the window stays the one writer of its files. Every write of
// the other store is on disk before it goes.
Reply runOnOtherDataDir(const Store &own, const Settings &settings, const Request &request)
{
    const OtherFolderOpen open(request.dataDir, own, settings);
    Store other(request.dataDir);
    Settings otherSettings = settings;
    otherSettings.dataDir = request.dataDir;
    return runRequest(other, otherSettings, request);
}

// The project list shows the new counters (and a new project's row, keeping
// the row that was selected); an item list that shows the changed list takes
// the change into its page.
void showChange(Store &store, const RunOutcome &outcome)
{
    Frame *frame = Frame::instance();
    if (!frame)
        return;
    if (auto *projectList = frame->findChild<ProjectListScreen *>()) {
        // As after the Backup screen's restore: the engine has cleared
        // projectsDirty, so the restored project file is read.
        if (outcome.dataRestored) {
            getProjectData(store, projectList);
        } else if (outcome.projectAdded) {
            const int selected = projectList->rows()->selectedRow();
            getProjectData(store, projectList);
            projectList->rows()->selectRow(selected);
        } else {
            projectList->refresh();
        }
    }
    for (RecurringScreen *screen : frame->findChildren<RecurringScreen *>())
        screen->followChanges();
    if (!outcome.heldTextChanged || store.list.textKey != outcome.key)
        return;
    for (ItemListScreen *screen : frame->findChildren<ItemListScreen *>()) {
        if (!screen->isFinished() && screen->showsProject())
            screen->refreshListView(screen->project());
    }
}

}  // namespace

QByteArray answerCommandRequest(Store &store, Settings &settings, const QByteArray &requestFrame)
{
    const std::optional<Request> request = decodeRequest(requestFrame);
    if (!request)
        return replyMessage(
            {ReplyStatus::Answered,
             {ExitFailed, {}, "zorvane-cli: the running Zorvane could not read the command\n"}});
    // Asked again after a window carried it out and died before it answered.
    if (const std::optional<Reply> recorded = journalledReply(request->id))
        return replyMessage({ReplyStatus::Answered, *recorded});
    if (programIsClosing() || !store.hasDataDir() || backupRunning(store))
        return replyMessage({ReplyStatus::Retry, {}});
    const bool ownFolder = sameFolder(request->dataDir, store.dataDir);
    RunOutcome outcome;
    const Reply reply = ownFolder ? runRequest(store, settings, *request, &outcome)
                                  : runOnOtherDataDir(store, settings, *request);
    // Once the change is on disk and before the answer: should this window
    // die before the answer arrives, the command asked again is not carried
    // out again.
    if (changesData(request->command))
        journalReply(request->id, reply);
    if (ownFolder)
        showChange(store, outcome);
    return replyMessage({ReplyStatus::Answered, reply});
}
