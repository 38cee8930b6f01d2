#include "ui/projectlist/projectlistscreen.h"

#include "core/settings.h"
#include "i18n/accessibletexts.h"
#include "i18n/findtexts.h"
#include "i18n/messagetexts.h"
#include "i18n/statstexts.h"
#include "i18n/strings.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projectfiles.h"
#include "store/store.h"
#include "ui/about/aboutscreen.h"
#include "ui/backup/backupscreen.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/find/findscreen.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/frame.h"
#include "ui/kit/headerbutton.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"
#include "ui/kit/popupmenu.h"
#include "ui/projectlist/diskfollow.h"
#include "ui/projectlist/helppage.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/projectlist/storetrouble.h"
#include "ui/recurring/recurringdue.h"
#include "ui/recurring/recurringscreen.h"
#include "ui/settings/settingsscreen.h"
#include "ui/stats/statsscreen.h"
#include "ui/viewers/viewerscreen.h"

#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolTip>

#include <utility>

namespace {

constexpr int NewProjectZoneUnits = 40;

}  // namespace

ProjectListScreen::ProjectListScreen(Store &store, Settings &settings, QWidget *parent)
    : Screen(parent), store_(store), settings_(settings), rows_(new ProjectRowView(store, this)),
      options_(new QMenu(this))
{
    setObjectName(QStringLiteral("projectList"));
    setFocusProxy(rows_);
    buildOptionsMenu();
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), 0);
    addShortcut(QKeySequence(Qt::Key_F1), CommandHelp);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), CommandFind);
    addShortcut(QKeySequence(Qt::Key_F3), CommandFind);
    connect(rows_, &ProjectRowView::rowClicked, this, [this] { post(CommandOpenProject); });
    connect(rows_, &ProjectRowView::rowActivated, this, [this] { post(CommandOpenProject); });
    connect(rows_, &ProjectRowView::rowMenuRequested, this, &ProjectListScreen::showRowMenu);
    connect(rows_, &ProjectRowView::deleteRequested, this, &ProjectListScreen::confirmAndDelete);
    connect(&store_, &Store::closingWriteEnded, this, &ProjectListScreen::closingWriteEnded);
    auto *add = new HeaderButtonAccess(this, accessibleText(AccessibleText::NewProject), [this] {
        QMetaObject::invokeMethod(this, &ProjectListScreen::newProject, Qt::QueuedConnection);
    });
    add->setObjectName(QStringLiteral("newProjectButton"));
    layOutForSize();
}

void ProjectListScreen::initialise()
{
    layOutForSize();
    if (!store_.hasDataDir())
        return;
    getProjectData(store_, this);
    checkDailyStatistics(store_, settings_);
    auto *due = new RecurringDueWatch(
        store_,
        [this] {
            refresh();
            for (ItemListScreen *screen : window()->findChildren<ItemListScreen *>()) {
                if (!screen->isFinished() && screen->showsProject())
                    screen->refreshListView(screen->project());
            }
        },
        this);
    due->setObjectName(QStringLiteral("recurringDue"));
    // Looking reads every project's recurring file, which the first frame does
    // not need: a window still to be shown looks once it is painted.
    auto *frame = qobject_cast<Frame *>(window());
    if (frame && !frame->isVisible())
        connect(frame, &Frame::firstPainted, due, &RecurringDueWatch::start,
                Qt::SingleShotConnection);
    else
        due->start();
    rows_->selectRow(0);
    rows_->setFocus(Qt::OtherFocusReason);
    tellStoreTrouble(this, store_, settings_);
}

void ProjectListScreen::followChangesOnDisk()
{
    if (!diskFollower_ && store_.hasDataDir())
        diskFollower_ = new DiskFollower(store_, this, [this] { followChangedTable(); });
}

void ProjectListScreen::followChangedTable()
{
    const QString selected = store_.keyOf(selectedProject());
    getProjectData(store_, this);
    const int project = store_.projectIndexOf(selected);
    int row = 0;
    for (int at = 0; at < rows_->rowCount(); ++at) {
        if (project != NoProject && rows_->itemData(at) == project)
            row = at;
    }
    rows_->selectRow(row);
    layOutAfterScreen();
}

void ProjectListScreen::buildOptionsMenu()
{
    options_->setObjectName(QStringLiteral("optionsMenu"));
    const std::pair<int, int> entries[] = {{CommandSettings, Text::Settings},
                                           {CommandBackup, Text::Backup},
                                           {0, 0},
                                           {CommandAbout, Text::About}};
    for (const auto &[commandId, textId] : entries) {
        if (commandId == 0) {
            options_->addSeparator();
            continue;
        }
        QAction *action = options_->addAction(getString(textId));
        action->setData(commandId);
        // Named captures, as clang before 16 (clang-tidy) cannot capture structured bindings.
        connect(action, &QAction::triggered, this, [this, id = commandId] { command(id); });
        // The language may have changed since the menu was built.
        connect(options_, &QMenu::aboutToShow, action,
                [action, id = textId] { action->setText(getString(id)); });
    }
    addZoomMenu(*options_);
    // Find's text is one of its own, not a numbered interface text.
    options_->addSeparator();
    QAction *find = options_->addAction(findText(FindText::Find));
    find->setData(CommandFind);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, [this] { command(CommandFind); });
    connect(options_, &QMenu::aboutToShow, find,
            [find] { find->setText(findText(FindText::Find)); });
    // Statistics, a view of the same files, stands just before Find.
    auto *statistics = new QAction(statsText(StatsText::Statistics), options_);
    options_->insertAction(find, statistics);
    statistics->setData(CommandStatistics);
    connect(statistics, &QAction::triggered, this, [this] { command(CommandStatistics); });
    connect(options_, &QMenu::aboutToShow, statistics,
            [statistics] { statistics->setText(statsText(StatsText::Statistics)); });
}

void ProjectListScreen::addShortcut(const QKeySequence &keys, int commandId)
{
    auto *shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, commandId] {
        if (commandId == 0)
            QMetaObject::invokeMethod(this, &ProjectListScreen::newProject, Qt::QueuedConnection);
        else
            post(commandId);
    });
}

Screen::SoftKey ProjectListScreen::leftSoftKey() const
{
    return doneSoftKey(QStringLiteral("Ctrl+Q; Ctrl+W"));
}

Screen::SoftKey ProjectListScreen::rightSoftKey() const
{
    return SoftKey {getString(Text::Options), 0, options_, QStringLiteral("Alt+O; F10")};
}

// A posted command that finds another screen opened meanwhile (a key
// pressed twice) is dropped: the screen gets no input while it is covered.
void ProjectListScreen::post(int commandId)
{
    QMetaObject::invokeMethod(
        this,
        [this, commandId] {
            if (isOnTop())
                command(commandId);
        },
        Qt::QueuedConnection);
}

bool ProjectListScreen::isOnTop() const
{
    const Frame *frame = Frame::instance();
    return !frame || frame->topScreen() == this;
}

void ProjectListScreen::command(int id)
{
    if (programIsClosing())
        return;
    switch (id) {
    case CommandOk:
    case CommandCancel:
    case CommandDone:
        endProgram();
        break;
    case CommandOpenProject:
        openSelectedProject();
        break;
    case CommandHelp:
        openHelpPage();
        break;
    case CommandSettings:
        openSettings();
        break;
    case CommandBackup:
        openBackup();
        break;
    case CommandAbout:
        openAbout();
        break;
    case CommandFind:
        openFind();
        break;
    case CommandStatistics:
        openStatistics(QString());
        break;
    }
}

void ProjectListScreen::endProgram()
{
    if (Frame *frame = Frame::instance())
        frame->closeProgram();
}

int ProjectListScreen::selectedProject() const
{
    const int project = rows_->itemData(rows_->selectedRow());
    return store_.projectRecord(project) ? project : -1;
}

void ProjectListScreen::openSelectedProject()
{
    const int project = selectedProject();
    if (project >= 0)
        openProject(project, ItemListScreen::Opening::Plain);
}

// "Done" lets the list go at once and its file is written meanwhile; when that
// write fails the list waits to be saved, and it is shown again here
// with the reason, as if its screen had stayed open.
void ProjectListScreen::closingWriteEnded(const QString &key, bool saved)
{
    if (saved || programIsClosing())
        return;
    listToShowAgain_ = key;
    listToShowAgainTold_ = false;
    if (isOnTop()) {
        showListAgain();
        return;
    }
    // Another screen was opened before the write ended: the user hears of it
    // now, over that screen, and the list comes back as soon as this screen
    // is on top again.
    showListAgainWhenOnTop();
    tellingListNotSaved_ = true;
    tellListNotSavedOver(Frame::instance()->topScreen());
    tellingListNotSaved_ = false;
    listToShowAgainTold_ = true;
    topScreenChanged();
}

// The list whose write-back failed as the program was closing: the changed
// list that is held, or else the first that waits to be saved.
QString ProjectListScreen::unsavedListKey() const
{
    const ListText &list = store_.list;
    if (list.listText && list.listDirty && list.textKind == ListKindList)
        return list.textKey;
    const std::vector<ListWrite> &waiting = store_.listsWaitingToBeSaved();
    return waiting.empty() ? list.textKey : waiting.front().key;
}

void ProjectListScreen::showListAgainWhenOnTop()
{
    if (Frame *frame = Frame::instance())
        connect(frame, &Frame::topScreenChanged, this, &ProjectListScreen::topScreenChanged,
                Qt::UniqueConnection);
}

void ProjectListScreen::topScreenChanged()
{
    if (listToShowAgain_.isEmpty() || tellingListNotSaved_ || !isOnTop())
        return;
    postShowListAgain();
}

// Posted: the screen that closed is still being taken off by its opener, which
// then acts on what it did.
void ProjectListScreen::postShowListAgain()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isOnTop())
                showListAgain();
        },
        Qt::QueuedConnection);
}

// Only while the list still waits to be saved, or is held changed: a later
// write-back may have stored it meanwhile.
void ProjectListScreen::showListAgain()
{
    const QString key = std::exchange(listToShowAgain_, QString());
    if (key.isEmpty() || programIsClosing())
        return;
    const int project = store_.projectIndexOf(key);
    if (project == NoProject)
        return;
    const ListState state = store_.listState(key);
    if (state != ListState::WaitingToBeSaved && state != ListState::Changed)
        return;
    for (int row = 0; row < rows_->rowCount(); ++row) {
        if (rows_->itemData(row) == project)
            rows_->selectRow(row);
    }
    openProject(project,
                listToShowAgainTold_ ? ItemListScreen::Opening::Plain
                                     : ItemListScreen::Opening::AfterFailedSave);
}

bool ProjectListScreen::programClosing()
{
    if (writeBackUnsavedLists(store_))
        return true;
    listToShowAgain_ = unsavedListKey();
    listToShowAgainTold_ = false;
    showListAgainWhenOnTop();
    postShowListAgain();
    return false;
}

void ProjectListScreen::openProject(int project, ItemListScreen::Opening opening)
{
    openScreen<ItemListScreen>(store_, project, opening);
    if (programIsClosing())
        return;
    layOutAfterScreen();
    checkDailyStatistics(store_, settings_);
    if (store_.table.projectsDirty)
        saveProjectData(store_);
    rows_->setFocus(Qt::OtherFocusReason);
    tellStoreTrouble(this, store_, settings_);
}

void ProjectListScreen::newProject()
{
    if (programIsClosing() || !isOnTop())
        return;
    openScreen<EntryDialog>(store_, this, -1);
    if (programIsClosing())
        return;
    getProjectData(store_, this);
    rows_->setFocus(Qt::OtherFocusReason);
    tellStoreTrouble(this, store_, settings_);
}

void ProjectListScreen::showRowMenu(QPoint globalPoint)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    const std::pair<int, int> entries[] = {{RowDelete, Text::Delete},
                                           {RowViewArchive, Text::ViewArchive},
                                           {RowViewHistory, Text::ViewHistory},
                                           {RowRecurringList, Text::RecurringList}};
    for (const auto &[commandId, textId] : entries) {
        QAction *action = menu.addAction(getString(textId));
        action->setData(commandId);
        if (commandId == RowDelete)
            action->setShortcut(QKeySequence(Qt::Key_Delete));
    }
    menu.addAction(statsText(StatsText::Statistics))->setData(RowStatistics);
    const QAction *chosen = execPopupMenu(menu, globalPoint);
    if (chosen && !programIsClosing())
        rowCommand(chosen->data().toInt());
}

void ProjectListScreen::rowCommand(int commandId)
{
    if (selectedProject() < 0)
        return;
    switch (commandId) {
    case RowRecurringList:
        openRecurringList(store_, selectedProject());
        if (programIsClosing())
            return;
        layOutAfterScreen();
        rows_->setFocus(Qt::OtherFocusReason);
        break;
    case RowDelete:
        confirmAndDelete();
        break;
    case RowViewArchive:
        viewArchive();
        break;
    case RowViewHistory:
        viewHistory();
        break;
    case RowStatistics:
        openStatistics(store_.keyOf(selectedProject()));
        break;
    }
}

void ProjectListScreen::deleteSelected()
{
    const int project = selectedProject();
    if (project < 0)
        return;
    removeProject(store_, this, project);
    layOutAfterScreen();
    tellStoreTrouble(this, store_, settings_);
}

// A whole project is one keystroke (Delete) or one click and Return (the row
// menu's first entry) from going, so both ask first, No being the default.
void ProjectListScreen::confirmAndDelete()
{
    const int project = selectedProject();
    if (project < 0)
        return;
    const QString name = store_.projectRecord(project)->nameString();
    // Only a project that has recurring items has their file, and it goes too.
    const bool recurring = QFileInfo::exists(projectFilePath(store_, project, RecurringSuffix));
    const bool toTrash = projectFilesGoToTrash(store_);
    const QString question =
        messageText(recurring ? MessageText::DeleteWithRecurringQuestion
                              : MessageText::DeleteQuestion)
            .arg(name) +
        QStringLiteral("\n\n") +
        messageText(
            recurring ? (toTrash ? MessageText::DeleteFourToTrash : MessageText::DeleteFourForGood)
                      : (toTrash ? MessageText::DeleteToTrash : MessageText::DeleteForGood));
    const auto answer =
        showMessage(this, QStringLiteral("Zorvane"), question, QMessageBox::Question,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes && !programIsClosing())
        deleteSelected();
}

QRect ProjectListScreen::newProjectZone() const
{
    const int right = ::screenWidth();
    return QRect(QPoint(right - ScaleX(NewProjectZoneUnits), 0),
                 QPoint(right, headerBandHeight() - 1));
}

// Rotating the screen to landscape narrows the column as a scroll bar would.
void ProjectListScreen::layOutForSize()
{
    const int header = headerBandHeight();
    rows_->setGeometry(0, header, width(), qMax(0, height() - header));
    if (auto *add = findChild<HeaderButtonAccess *>(QString(), Qt::FindDirectChildrenOnly))
        add->setGeometry(newProjectZone());
    const bool narrow = store_.table.projectListScrolls || width() > height();
    rows_->setColumnWidth(width() - (narrow ? ScaleX(18) : ScaleX(2)));
}

void ProjectListScreen::layOutAfterScreen()
{
    rows_->setColumnWidth(width() - (store_.table.projectListScrolls ? ScaleX(18) : ScaleX(2)));
    rows_->refresh();
    update();
}

void ProjectListScreen::deleteAllRows()
{
    rows_->deleteAllRows();
}

void ProjectListScreen::insertRow(int position, int itemData)
{
    rows_->insertRow(position, itemData);
}

void ProjectListScreen::setColumnWidth(int width)
{
    rows_->setColumnWidth(width);
}

void ProjectListScreen::refresh()
{
    rows_->refresh();
}

int ProjectListScreen::screenHeight() const
{
    return ::screenHeight();
}

int ProjectListScreen::clientWidth() const
{
    return width();
}

int ProjectListScreen::dpiX() const
{
    return displayDpiX();
}

int ProjectListScreen::dpiY() const
{
    return displayDpiY();
}

void ProjectListScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    paintHeaderBand(painter, width(), ::screenWidth(), QStringLiteral("Zorvane"), HeaderBandUnits,
                    HeaderButtonNone, HeaderButtonShown);
}

void ProjectListScreen::resizeEvent(QResizeEvent *)
{
    layOutForSize();
}

void ProjectListScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && newProjectZone().contains(event->position().toPoint()))
        QMetaObject::invokeMethod(this, &ProjectListScreen::newProject, Qt::QueuedConnection);
}

// Escape means "back", and the main screen has nothing to go back to: it
// never ends the program (an Escape too many after leaving a list would).
void ProjectListScreen::escapePressed() { }

bool ProjectListScreen::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (newProjectZone().contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("New project (Ctrl+N)"), this,
                               newProjectZone());
        else
            QToolTip::hideText();
        return true;
    }
    return Screen::event(event);
}

// The screens the Options menu and the row menu open. Each returns when its
// screen closes; the opener then shows what may have changed.

void ProjectListScreen::viewArchive()
{
    openScreen<ViewerScreen>(store_, viewerLastKeyRow_, ViewerKind::Archive, selectedProject());
    if (programIsClosing())
        return;
    layOutAfterScreen();
    rows_->setFocus(Qt::OtherFocusReason);
}

void ProjectListScreen::viewHistory()
{
    openScreen<ViewerScreen>(store_, viewerLastKeyRow_, ViewerKind::History, selectedProject());
    if (programIsClosing())
        return;
    rows_->setFocus(Qt::OtherFocusReason);
}

// The language may have changed: what was built in the old one is built
// again. The Options menu re-reads its entries as it opens, but the soft key
// places it by the size it has before that, so its entries are set now.
void ProjectListScreen::openSettings()
{
    openScreen<SettingsScreen>(store_, settings_);
    if (programIsClosing())
        return;
    emit options_->aboutToShow();
    if (Frame *frame = Frame::instance())
        frame->refreshTexts();
    update();
}

void ProjectListScreen::openAbout()
{
    openScreen<AboutScreen>(settings_);
}

void ProjectListScreen::openStatistics(const QString &key)
{
    if (!store_.hasDataDir())
        return;
    openScreen<StatsScreen>(store_, key);
    if (programIsClosing())
        return;
    rows_->setFocus(Qt::OtherFocusReason);
}

void ProjectListScreen::openFind()
{
    if (!store_.hasDataDir())
        return;
    FindScreen find(store_, this);
    runModal(&find);
    if (programIsClosing())
        return;
    if (find.chosen())
        goToFound(*find.chosen());
    rows_->setFocus(Qt::OtherFocusReason);
}

// The project's row is selected as if the user had chosen it; a list opens
// at the page that shows the line, as if paged there (its reading position is
// set, nothing of the pass), a history or archive at the page that holds it.
void ProjectListScreen::goToFound(const FoundPlace &place)
{
    const int project = store_.projectIndexOf(place.key);
    ProjectRecord *record = store_.projectRecord(project);
    if (!record)
        return;
    for (int row = 0; row < rows_->rowCount(); ++row) {
        if (rows_->itemData(row) == project)
            rows_->selectRow(row);
    }
    if (place.kind == ListKindList) {
        if (record->currentLine != place.line) {
            record->currentLine = place.line;
            store_.table.projectsDirty = 1;
        }
        openProject(project, ItemListScreen::Opening::Plain);
        return;
    }
    const ViewerKind kind =
        place.kind == ListKindHistory ? ViewerKind::History : ViewerKind::Archive;
    ViewerScreen viewer(store_, viewerLastKeyRow_, kind, project);
    viewer.showLine(place.line);
    runModal(&viewer);
    if (programIsClosing())
        return;
    layOutAfterScreen();
}

// A restore has reloaded the table and its rows: the selection starts again
// at the first row, as after the first load.
void ProjectListScreen::openBackup()
{
    openScreen<BackupScreen>(store_, settings_, this);
    if (programIsClosing())
        return;
    layOutAfterScreen();
    if (rows_->selectedRow() < 0)
        rows_->selectRow(0);
    rows_->setFocus(Qt::OtherFocusReason);
}
