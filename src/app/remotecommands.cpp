#include "app/remotecommands.h"

#include "backup/backupengine.h"
#include "cli/commands.h"
#include "cli/protocol.h"
#include "core/appcontext.h"
#include "store/projecttable.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/kit/frame.h"
#include "ui/kit/modal.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

bool sameFolder(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// A command for another data directory than the window's: the window's whole
// state is set aside while the command works on that directory's files, as
// zorvane-cli would in a process of its own, so the window stays the one writer.
Reply runOnOtherDataDir(const Request &request)
{
    AppContext own = std::move(app());
    resetAppContext();
    app().dataDir = request.dataDir;
    app().language = own.language;
    app().loggingOption = own.loggingOption;
    app().currDay = own.currDay;
    Reply reply = runRequest(request);
    app() = std::move(own);
    return reply;
}

// The project list shows the new counters (and a new project's row, keeping
// the row that was selected); an item list that shows the changed list takes
// the change into its page.
void showChange(const RunOutcome &outcome)
{
    Frame *frame = Frame::instance();
    if (!frame)
        return;
    if (auto *projectList = frame->findChild<ProjectListScreen *>()) {
        if (outcome.projectAdded) {
            const int selected = projectList->rows()->selectedRow();
            getProjectData(projectList);
            projectList->rows()->selectRow(selected);
        } else {
            projectList->refresh();
        }
    }
    if (!outcome.heldTextChanged || app().openProject != outcome.project)
        return;
    for (ItemListScreen *screen : frame->findChildren<ItemListScreen *>()) {
        if (!screen->isFinished() && screen->showsProject())
            screen->refreshListView(outcome.project);
    }
}

}  // namespace

QByteArray answerCommandRequest(const QByteArray &requestFrame)
{
    const std::optional<Request> request = decodeRequest(requestFrame);
    if (!request)
        return replyMessage(
            {ReplyStatus::Answered,
             {ExitFailed, {}, "zorvane-cli: the running Zorvane could not read the command\n"}});
    if (programIsClosing() || !app().hasDataDir() || backupRunning())
        return replyMessage({ReplyStatus::Retry, {}});
    if (!sameFolder(request->dataDir, app().dataDir))
        return replyMessage({ReplyStatus::Answered, runOnOtherDataDir(*request)});
    RunOutcome outcome;
    const Reply reply = runRequest(*request, &outcome);
    showChange(outcome);
    return replyMessage({ReplyStatus::Answered, reply});
}
