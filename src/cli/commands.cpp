#include "cli/commands.h"

#include "cli/formats.h"
#include "cli/itemnumbers.h"
#include "core/clock.h"
#include "i18n/refusalreasons.h"
#include "i18n/strings.h"
#include "store/itemops.h"
#include "store/listfileappend.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace {

const QString MessagePrefix = QStringLiteral("zorvane-cli: ");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// One list, history or archive of a project for the span of one command. A
// list whose text is held (the item list shows it) is used as it is held. Any
// other file is loaded into the store's one text while the held text, if any,
// is set aside (its undo steps with it), and the held text is put back when
// the session ends, so a screen never sees the command's text.
class ListSession {
public:
    ListSession(Store &store, int project, int kind) : store_(store), project_(project), kind_(kind)
    {
        // A list written back as its screen closed may still be on its way
        // to the disk, or wait to be saved when that failed: settled first.
        finishListWrites(store_);
        const ListText &held = store_.list;
        live_ = kind == ListKindList && held.listText && held.textKind == ListKindList &&
            held.textKey == store_.keyOf(project);
        if (!live_)
            setAside_ = std::exchange(store_.list, ListText {});
    }
    ~ListSession()
    {
        if (!live_)
            store_.list = std::move(setAside_);
    }
    ListSession(const ListSession &) = delete;
    ListSession &operator=(const ListSession &) = delete;

    bool live() const { return live_; }

    bool load()
    {
        // A list whose closing write failed holds the user's change: it goes
        // to its file first, or the file would be read without it and later
        // overwritten by it, the command's change lost.
        if (!live_ && kind_ == ListKindList && !saveWaitingList(store_, store_.keyOf(project_))) {
            waitsToBeSaved_ = true;
            return false;
        }
        if (!live_ && !listTextHeld(store_))
            getListData(store_, project_, kind_);
        return listTextHeld(store_);
    }

    // Whether load() failed because the list waits to be saved and still
    // cannot be written.
    bool waitsToBeSaved() const { return waitsToBeSaved_; }

    // A file's changed text is written back and let go. The text a screen
    // holds is written too and stays held for it: a command is answered as
    // done only once its change is on disk.
    bool writeBack()
    {
        if (live_)
            return writeHeldListNow(store_);
        if (!store_.list.listDirty)
            return true;
        return writeListData(store_, project_) == 1;
    }

private:
    Store &store_;
    int project_;
    int kind_;
    bool live_ = false;
    bool waitsToBeSaved_ = false;
    ListText setAside_;
};

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

void cutBackTo(const QString &path, qint64 size)
{
    if (path.isEmpty())
        return;
    if (size < 0)
        QFile::remove(path);
    else if (fileSize(path) > size)
        QFile::resize(path, size);
}

// What a change to a project's files goes back to when its list cannot be
// written: the table as it was, the text a screen holds as it was (for a
// session on that text), and the history and archive files cut back to their
// ends before the change, so a failed command leaves nothing behind.
class Rollback {
public:
    Rollback(Store &store, int project, const ListSession &session)
        : store_(store), table_(store.table),
          heldList_(session.live() ? std::optional<ListText>(store.list) : std::nullopt),
          historyPath_(projectFilePath(store, project, HistorySuffix)),
          archivePath_(projectFilePath(store, project, ArchiveSuffix)),
          history_(fileSize(historyPath_)), archive_(fileSize(archivePath_))
    { }
    void apply() const
    {
        store_.table = table_;
        if (heldList_)
            store_.list = *heldList_;
        cutBackTo(historyPath_, history_);
        cutBackTo(archivePath_, archive_);
    }

private:
    Store &store_;
    ProjectTable table_;
    std::optional<ListText> heldList_;
    QString historyPath_;
    QString archivePath_;
    qint64 history_;
    qint64 archive_;
};

class CommandRun {
public:
    CommandRun(Store &store, Settings &settings, const Request &request, RunOutcome &outcome)
        : store_(store), settings_(settings), request_(request), outcome_(outcome)
    { }

    Reply run()
    {
        if (!store_.table.projects)
            getProjectData(store_, nullptr);
        switch (request_.command) {
        case Command::Projects:
            projects();
            break;
        case Command::NewProject:
            newProject();
            break;
        default:
            if (findProject())
                projectCommand();
            break;
        }
        return std::move(reply_);
    }

private:
    void print(const QString &line) { reply_.out += line.toUtf8() + '\n'; }
    void note(const QString &line) { reply_.err += (MessagePrefix + line).toUtf8() + '\n'; }
    bool fail(const QString &why)
    {
        note(why);
        reply_.exitCode = ExitFailed;
        return false;
    }

    QString name() const { return store_.projectRecord(project_)->nameString(); }

    void projectCommand()
    {
        switch (request_.command) {
        case Command::List:
            list();
            break;
        case Command::Add:
            add();
            break;
        case Command::Done:
        case Command::MoveToEnd:
        case Command::Archive:
            actOnItems();
            break;
        case Command::History:
            history();
            break;
        case Command::Export:
            exportList();
            break;
        case Command::Import:
            import();
            break;
        case Command::Projects:
        case Command::NewProject:
            break;
        }
    }

    // The project named exactly so, else the one named so ignoring case.
    bool findProject()
    {
        std::vector<int> sameIgnoringCase;
        const int count = store_.table.projectCount;
        for (int i = 0; i < count; ++i) {
            const ProjectRecord *record = store_.projectRecord(i);
            if (record->isDeleted())
                continue;
            const QString recordName = record->nameString();
            if (recordName == request_.project) {
                project_ = i;
                break;
            }
            if (recordName.compare(request_.project, Qt::CaseInsensitive) == 0)
                sameIgnoringCase.push_back(i);
        }
        if (project_ == NoProject && sameIgnoringCase.size() == 1)
            project_ = sameIgnoringCase.front();
        if (project_ == NoProject) {
            return fail(sameIgnoringCase.empty()
                            ? QStringLiteral("there is no project named %1; the projects are "
                                             "listed by: zorvane-cli projects")
                                  .arg(quoted(request_.project))
                            : QStringLiteral("more than one project is named %1 when case is "
                                             "ignored; give the name exactly")
                                  .arg(quoted(request_.project)));
        }
        outcome_.key = store_.keyOf(project_);
        return true;
    }

    // The counters as the project list shows them; completedToday counts
    // nothing once the day has changed, before the window's daily reset.
    void projects()
    {
        const int today = localNow().date().day();
        std::vector<const ProjectRecord *> records;
        for (int i = 0; i < store_.table.projectCount; ++i) {
            if (!store_.projectRecord(i)->isDeleted())
                records.push_back(store_.projectRecord(i));
        }
        if (records.empty()) {
            print(getString(Text::NoProjects));
            return;
        }
        qsizetype width = 0;
        for (const ProjectRecord *record : records)
            width = std::max(width, record->nameString().size());
        for (const ProjectRecord *record : records) {
            const int completedToday = settings_.currDay == today ? record->completedToday : 0;
            print(record->nameString().leftJustified(width) + QStringLiteral("  ") +
                  formatCounters(record->openCount, record->completedTotal, completedToday));
        }
    }

    bool loadList(ListSession &session)
    {
        if (session.load())
            return true;
        const QString path = projectFilePath(store_, project_, ListSuffix);
        if (session.waitsToBeSaved())
            return fail(QStringLiteral("the list of %1 could not be saved in the window and "
                                       "still cannot be written (%2)")
                            .arg(name(), path));
        return fail(QStringLiteral("the list of %1 cannot be read (%2)").arg(name(), path));
    }

    void list()
    {
        ListSession session(store_, project_, ListKindList);
        if (!loadList(session))
            return;
        const std::vector<NumberedItem> items = numberedItems(store_);
        recordListing(request_.dataDir, name(), items);
        const int width = std::max<int>(2, int(QString::number(items.size()).size()));
        QStringList rows;
        bool separatorShown = request_.part != ListPart::Whole;
        for (const NumberedItem &item : items) {
            if (request_.part == ListPart::Backlog && item.active)
                break;
            if (request_.part == ListPart::Active && !item.active)
                continue;
            if (item.active && !separatorShown) {
                rows.append(QString(width + 3, QLatin1Char(' ')) + BacklogMarker.toString());
                separatorShown = true;
            }
            const QChar mark = item.state == ItemState::Done ? QLatin1Char('x')
                : item.state == ItemState::Review            ? ReviewMark
                                                             : QLatin1Char(' ');
            rows.append(
                QStringLiteral("%1 %2 %3").arg(item.number, width).arg(mark).arg(item.text));
        }
        if (!separatorShown)
            rows.append(QString(width + 3, QLatin1Char(' ')) + BacklogMarker.toString());
        printPage(rows);
    }

    // The page asked for, of ListPageRows rows each (the marker line takes a
    // row, as it does on the screen); with no page asked for, every row.
    void printPage(const QStringList &rows)
    {
        if (request_.page == 0) {
            for (const QString &row : rows)
                print(row);
            return;
        }
        const int pages = std::max(1, int((rows.size() + ListPageRows - 1) / ListPageRows));
        if (request_.page > pages) {
            fail(QStringLiteral("%1 has %2 of %3 lines")
                     .arg(name(),
                          pages == 1 ? QStringLiteral("only one page")
                                     : QStringLiteral("%1 pages").arg(pages),
                          QString::number(ListPageRows)));
            return;
        }
        for (const QString &row : rows.mid((request_.page - 1) * ListPageRows, ListPageRows))
            print(row);
    }

    void add()
    {
        const QString text = entryText(request_.words);
        if (text.isEmpty()) {
            fail(QStringLiteral("the item text is empty"));
            return;
        }
        if (request_.words.join(QLatin1Char(' ')).size() > text.size())
            note(QStringLiteral("the item was cut to its first %1 characters").arg(text.size()));
        appendItems({text});
    }

    void import()
    {
        QStringList items;
        int cut = 0;
        for (const QString &line : request_.items) {
            const QString text = entryText({line});
            cut += line.size() > text.size() ? 1 : 0;
            if (!text.isEmpty())
                items.append(text);
        }
        if (items.isEmpty()) {
            fail(QStringLiteral("there is nothing to import"));
            return;
        }
        if (cut > 0)
            note(QStringLiteral("%1 of the items %2 cut to their first %3 characters")
                     .arg(cut)
                     .arg(cut == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                     .arg(EntryTextLimit));
        if (appendItems(items))
            print(QStringLiteral("Imported %1 %2 into %3")
                      .arg(items.size())
                      .arg(items.size() == 1 ? QStringLiteral("item") : QStringLiteral("items"),
                           name()));
    }

    // Additions to a list no screen holds go to the end of its file in one
    // write; a file that does not take an append is loaded, added to and
    // written back, as the item list would.
    bool appendItems(const QStringList &items)
    {
        ListSession session(store_, project_, ListKindList);
        checkDailyStatistics(store_, settings_);
        if (session.live()) {
            const Rollback rollback(store_, project_, session);
            for (const QString &item : items)
                addStringToEnd(store_, project_, item);
            if (!session.writeBack())
                return notAdded(rollback);
            outcome_.heldTextChanged = true;
            // The new counts are on disk with the lines before the answer.
            return saveTable();
        }
        // A table that matches "proj.dat" takes the new count in place, one
        // small write instead of a new file.
        const bool tableMatchesFile = !store_.table.projectsDirty;
        const int32_t openBefore = store_.projectRecord(project_)->openCount;
        switch (appendItemsToListFile(store_, project_, items)) {
        case ListFileAppend::Appended:
            if (tableMatchesFile && saveOpenCountInPlace(store_, project_, openBefore))
                return true;
            break;
        case ListFileAppend::Failed:
            saveTable();
            return fail(QStringLiteral("the list of %1 could not be written; its last line may "
                                       "be incomplete")
                            .arg(name()));
        case ListFileAppend::NotAppendable: {
            if (!loadList(session)) {
                saveTable();
                return false;
            }
            const Rollback rollback(store_, project_, session);
            for (const QString &item : items)
                addStringToEnd(store_, project_, item);
            if (!session.writeBack())
                return notAdded(rollback);
            break;
        }
        }
        return saveTable();
    }

    bool notAdded(const Rollback &rollback)
    {
        rollback.apply();
        saveTable();
        return fail(
            QStringLiteral("the list of %1 could not be saved; nothing was added").arg(name()));
    }

    bool saveTable()
    {
        saveProjectData(store_);
        if (!store_.table.projectsDirty)
            return true;
        return fail(QStringLiteral("the counters could not be saved (proj.dat)"));
    }

    bool allNumbers() const
    {
        return std::all_of(request_.words.begin(), request_.words.end(), [](const QString &word) {
            bool ok = false;
            return word.toUInt(&ok) > 0 && ok;
        });
    }

    // The items the words name: numbers as `list` shows them, or a text that
    // matches one open item.
    std::optional<std::vector<NumberedItem>> namedItems()
    {
        if (!allNumbers())
            return matchedItem();
        std::vector<NumberedItem> items;
        std::set<int> seen;
        for (const QString &word : request_.words) {
            const int number = word.toInt();
            if (!seen.insert(number).second)
                continue;
            const std::optional<NumberedItem> item = numberedItem(store_, number);
            // A listed number that is gone or names another item now: the list was
            // written back since.
            if (item ? differsFromListing(request_.dataDir, name(), *item)
                     : wasListed(request_.dataDir, name(), number)) {
                fail(QStringLiteral("item %1 of %2 is no longer the item that was listed: the "
                                    "list was written back since; list it again, or name the "
                                    "item by its text")
                         .arg(word, name()));
                return std::nullopt;
            }
            if (!item) {
                const int count = itemCount(store_);
                fail(count == 0 ? QStringLiteral("%1 has no items").arg(name())
                                : QStringLiteral("%1 has no item %2 (its items are 1 to %3)")
                                      .arg(name(), word, QString::number(count)));
                return std::nullopt;
            }
            if (item->state == ItemState::Done) {
                fail(QStringLiteral("item %1 of %2 is already done: %3")
                         .arg(word, name(), quoted(item->text)));
                return std::nullopt;
            }
            if (item->text.isEmpty()) {
                fail(QStringLiteral("item %1 of %2 is an empty line").arg(word, name()));
                return std::nullopt;
            }
            items.push_back(*item);
        }
        return items;
    }

    std::optional<std::vector<NumberedItem>> matchedItem()
    {
        const QString needle = request_.words.join(QLatin1Char(' '));
        std::vector<NumberedItem> found = itemsMatching(store_, needle);
        if (found.size() == 1)
            return found;
        if (found.empty()) {
            fail(QStringLiteral("no open item of %1 holds %2").arg(name(), quoted(needle)));
            return std::nullopt;
        }
        QStringList shown;
        for (size_t i = 0; i < found.size() && i < 5; ++i)
            shown.append(QStringLiteral("%1 %2").arg(found[i].number).arg(quoted(found[i].text)));
        if (found.size() > 5)
            shown.append(QStringLiteral("..."));
        fail(QStringLiteral("%1 open items of %2 hold %3: %4; give its number or more of its text")
                 .arg(QString::number(found.size()), name(), quoted(needle),
                      shown.join(QStringLiteral(", "))));
        return std::nullopt;
    }

    void actOnItems()
    {
        ListSession session(store_, project_, ListKindList);
        if (!loadList(session))
            return;
        const std::optional<std::vector<NumberedItem>> items = namedItems();
        if (!items)
            return;
        checkDailyStatistics(store_, settings_);
        const Rollback rollback(store_, project_, session);
        for (const NumberedItem &item : *items) {
            if (request_.command == Command::Archive)
                archiveListItem(store_, item.line, project_);
            else
                removeString(store_, item.line, project_,
                             request_.command == Command::MoveToEnd ? 1 : 0);
        }
        if (!session.writeBack()) {
            rollback.apply();
            saveTable();
            fail(QStringLiteral("the list of %1 could not be saved; nothing was changed")
                     .arg(name()));
            return;
        }
        outcome_.heldTextChanged = session.live();
        if (!saveTable())
            return;
        const QString done = request_.command == Command::Archive ? QStringLiteral("Archived")
            : request_.command == Command::MoveToEnd ? QStringLiteral("Moved to the end")
                                                     : QStringLiteral("Completed");
        for (const NumberedItem &item : *items)
            print(done + QStringLiteral(": ") + item.text);
    }

    void history()
    {
        const QString path = projectFilePath(store_, project_, HistorySuffix);
        if (!QFileInfo::exists(path))
            return;  // nothing has happened yet; the first line creates the file
        ListSession session(store_, project_, ListKindHistory);
        if (!session.load()) {
            fail(QStringLiteral("the history of %1 cannot be read (%2)").arg(name(), path));
            return;
        }
        QStringList lines;
        for (int line = 0; line + 1 < listLineCount(store_); ++line)
            lines.append(wholeListLine(store_, line).value_or(QString()));
        if (request_.since.isValid())
            lines = historyLinesSince(lines, request_.since, localNow().date());
        for (const QString &line : lines)
            print(line);
    }

    void exportList()
    {
        ListSession session(store_, project_, ListKindList);
        if (!loadList(session))
            return;
        const std::vector<NumberedItem> items = numberedItems(store_);
        switch (request_.format) {
        case ExportFormat::Text:
            reply_.out = exportedText(items);
            return;
        case ExportFormat::Csv:
            reply_.out = exportedCsv(items);
            break;
        case ExportFormat::Json:
            reply_.out = exportedJson(name(), items);
            break;
        }
        // These show the numbers, which can then be given to done.
        recordListing(request_.dataDir, name(), items);
    }

    void newProject()
    {
        const QString text = entryText(request_.words);
        switch (const ProjectNameProblem problem = checkNewProjectName(store_, text)) {
        case ProjectNameProblem::None:
            break;
        case ProjectNameProblem::Empty:
            fail(QStringLiteral("the project name is empty"));
            return;
        default:
            fail(refusalText(refusalFor(problem)));
            return;
        }
        if (createNewProject(store_, text) != 1) {
            fail(refusalText(RefusalReason::NotCreated));
            return;
        }
        outcome_.key = store_.keyOf(store_.table.projectCount - 1);
        outcome_.projectAdded = true;
        if (saveTable())
            print(QStringLiteral("Created the project ") + cutProjectName(text));
    }

    static RefusalReason refusalFor(ProjectNameProblem problem)
    {
        switch (problem) {
        case ProjectNameProblem::InvalidCharacter:
            return RefusalReason::InvalidCharacter;
        case ProjectNameProblem::BadEnding:
            return RefusalReason::BadEnding;
        case ProjectNameProblem::Reserved:
            return RefusalReason::Reserved;
        case ProjectNameProblem::AlreadyExists:
            return RefusalReason::AlreadyExists;
        case ProjectNameProblem::InvisibleCharacter:
            return RefusalReason::InvisibleCharacter;
        case ProjectNameProblem::LeadingBlank:
            return RefusalReason::LeadingBlank;
        case ProjectNameProblem::None:
        case ProjectNameProblem::Empty:
            break;
        }
        return RefusalReason::NotCreated;
    }

    Store &store_;
    Settings &settings_;
    const Request &request_;
    RunOutcome &outcome_;
    Reply reply_;
    int project_ = NoProject;
};

}  // namespace

Reply runRequest(Store &store, Settings &settings, const Request &request, RunOutcome *outcome)
{
    RunOutcome ignored;
    return CommandRun(store, settings, request, outcome ? *outcome : ignored).run();
}
