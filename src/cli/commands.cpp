#include "cli/commands.h"

#include "cli/backupcommands.h"
#include "cli/formats.h"
#include "cli/itemnumbers.h"
#include "cli/statsoutput.h"
#include "core/clock.h"
#include "core/fileio.h"
#include "i18n/recurringtexts.h"
#include "i18n/refusalreasons.h"
#include "i18n/strings.h"
#include "store/itemops.h"
#include "store/listfileappend.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"
#include "store/recurring.h"
#include "store/search.h"
#include "store/statistics.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace {

// Added by note() alone, so what goes to the reply's output carries no prefix and can be piped or
// parsed.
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

// What a change to a project's files goes back to when the rest of it cannot
// be stored: the history and archive files cut back to their ends before the
// change, then the table as it was and the text a screen holds as it was (for
// a session on that text), so a failed command leaves nothing behind.
class Rollback {
public:
    Rollback(Store &store, int project, const ListSession &session)
        : store_(store), project_(project), table_(store.table),
          heldList_(session.live() ? std::optional<ListText>(store.list) : std::nullopt),
          ends_(lineFileEnds(store, project))
    { }
    // False when a line written to the history or the archive could not be
    // taken back: the table and the held text then keep the change too, so
    // that what is stored of it stays whole (a screen's text is written later).
    bool apply() const
    {
        if (!takeBackLinesSince(store_, project_, ends_))
            return false;
        store_.table = table_;
        if (heldList_)
            store_.list = *heldList_;
        return true;
    }

private:
    Store &store_;
    int project_;
    ProjectTable table_;
    std::optional<ListText> heldList_;
    LineFileEnds ends_;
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
        if (!noLinkedFile(NoProject, {}))
            return std::move(reply_);
        switch (request_.command) {
        case Command::Projects:
            projects();
            break;
        case Command::NewProject:
            newProject();
            break;
        case Command::Find:
            if (request_.project.isEmpty() || findProject())
                find();
            break;
        case Command::Stats:
            if (request_.project.isEmpty() || findProject())
                stats();
            break;
        default:
            if (findProject() && noLinkedFile(project_, filesOfTheCommand()))
                projectCommand();
            break;
        }
        return std::move(reply_);
    }

private:
    void print(const QString &line) { reply_.out += line.toUtf8() + '\n'; }
    bool jsonAsked() const { return request_.format == ExportFormat::Json; }
    void note(const QString &line) { reply_.err += (MessagePrefix + line).toUtf8() + '\n'; }
    bool fail(const QString &why)
    {
        note(why);
        reply_.exitCode = ExitFailed;
        return false;
    }
    // The change is made, and `stored` tells where it is on disk, but the
    // parts named in notStored are not: the code says so, and that the
    // command is not to be run again.
    void partlyStored(const QString &stored, const QStringList &notStored)
    {
        note(QStringLiteral("done: %1, but %2; do not run the command again")
                 .arg(stored, notStored.join(QStringLiteral("; "))));
        reply_.exitCode = ExitPartlyStored;
    }

    QString name() const { return store_.projectRecord(project_)->nameString(); }

    // The store reads and writes no data file through a symbolic link in its
    // place; a command that would is refused whole, saying which file it is.
    bool noLinkedFile(int project, const QList<QStringView> &suffixes)
    {
        const QString link = linkedDataFile(store_, project, suffixes);
        return link.isEmpty() ||
            fail(QStringLiteral("%1 is a symbolic link; it is not followed, and nothing was done")
                     .arg(link));
    }

    // The files of the project that the command reads or writes.
    QList<QStringView> filesOfTheCommand() const
    {
        switch (request_.command) {
        case Command::History:
            return {HistorySuffix};
        case Command::ShowArchive:
            return {ArchiveSuffix};
        case Command::Done:
        case Command::MoveToEnd:
            return {ListSuffix, HistorySuffix};
        case Command::Archive:
            return {ListSuffix, HistorySuffix, ArchiveSuffix};
        case Command::RecurringList:
            return {RecurringSuffix};
        case Command::Recurring:
            return {RecurringSuffix, ListSuffix};
        default:
            return {ListSuffix};
        }
    }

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
        case Command::ShowArchive:
            showArchive();
            break;
        case Command::Projects:
        case Command::NewProject:
        case Command::Backup:
        case Command::Restore:
        case Command::Find:
        case Command::Stats:
            break;
        case Command::RecurringList:
            recurringList();
            break;
        case Command::Recurring:
            recurringChange();
            break;
        }
    }

    std::optional<std::vector<RecurringItem>> recurringItems()
    {
        std::optional<std::vector<RecurringItem>> items = readRecurringItems(store_, project_);
        if (!items)
            fail(QStringLiteral("the recurring items of %1 cannot be read (%2)")
                     .arg(name(), projectFilePath(store_, project_, RecurringSuffix)));
        return items;
    }

    // The readable items, numbered from 1 in the file's order: what list
    // shows and remove takes.
    static std::vector<const RecurringItem *> numbered(const std::vector<RecurringItem> &items)
    {
        std::vector<const RecurringItem *> shown;
        for (const RecurringItem &item : items) {
            if (item.readable())
                shown.push_back(&item);
        }
        return shown;
    }

    static QString periodWords(const RecurringPeriod &period)
    {
        return recurringPeriodWords(int(period.every), period.weekdays,
                                    period.every == RecurringEvery::Month ? period.dayOfMonth
                                                                          : period.days);
    }

    void recurringList()
    {
        const std::optional<std::vector<RecurringItem>> items = recurringItems();
        if (!items)
            return;
        const std::vector<const RecurringItem *> shown = numbered(*items);
        if (jsonAsked()) {
            QJsonArray array;
            int number = 0;
            for (const RecurringItem *item : shown) {
                array.append(QJsonObject {
                    {QStringLiteral("number"), ++number},
                    {QStringLiteral("period"), recurringPeriodCode(item->period)},
                    {QStringLiteral("every"), periodWords(item->period)},
                    {QStringLiteral("lastAdded"), item->lastAdded.toString(Qt::ISODate)},
                    {QStringLiteral("text"), item->text}});
            }
            reply_.out = QJsonDocument(QJsonObject {{QStringLiteral("project"), name()},
                                                    {QStringLiteral("recurring"), array}})
                             .toJson(QJsonDocument::Indented);
            return;
        }
        if (shown.empty()) {
            print(QStringLiteral("%1 has no recurring items").arg(name()));
            return;
        }
        qsizetype width = 0;
        for (const RecurringItem *item : shown)
            width = std::max(width, periodWords(item->period).size());
        const int numberWidth = std::max<int>(2, int(QString::number(shown.size()).size()));
        int number = 0;
        for (const RecurringItem *item : shown) {
            print(QStringLiteral("%1  %2  %3  ")
                      .arg(++number, numberWidth)
                      .arg(periodWords(item->period).leftJustified(width),
                           item->lastAdded.toString(Qt::ISODate)) +
                  item->text);
        }
    }

    // add or remove; each reads the file afresh and saves it at once. An
    // item that falls due today goes into the list at once, as when the
    // window's recurring list closes.
    void recurringChange()
    {
        std::optional<std::vector<RecurringItem>> items = recurringItems();
        if (!items)
            return;
        const QString action = request_.words.value(0);
        if (action == u"remove") {
            const int number = request_.words.value(1).toInt();
            const std::vector<const RecurringItem *> shown = numbered(*items);
            if (number < 1 || number > int(shown.size())) {
                fail(QStringLiteral("%1 has no recurring item %2; they are listed by: "
                                    "zorvane-cli recurring %3")
                         .arg(name())
                         .arg(number)
                         .arg(quoted(name())));
                return;
            }
            const auto gone = items->begin() + (shown[size_t(number - 1)] - items->data());
            items->erase(gone);
            if (!saveRecurringItems(store_, project_, *items))
                fail(QStringLiteral("the recurring items of %1 could not be saved; nothing "
                                    "was removed")
                         .arg(name()));
            return;
        }
        RecurringItem item;
        item.period = recurringPeriodFromCode(request_.words.value(1)).value_or(RecurringPeriod {});
        item.text = entryText(request_.words.mid(2));
        if (item.text.isEmpty()) {
            fail(QStringLiteral("the item text is empty"));
            return;
        }
        if (request_.words.mid(2).join(QLatin1Char(' ')).size() > item.text.size())
            note(QStringLiteral("the item was cut to its first %1 characters")
                     .arg(item.text.size()));
        const QDate today = localNow().date();
        item.lastAdded = startingLastAdded(item.period, today);
        const bool there = std::any_of(items->begin(), items->end(), [&](const RecurringItem &old) {
            return old.readable() && old.period == item.period && old.text == item.text;
        });
        if (!there) {
            items->push_back(item);
            if (!saveRecurringItems(store_, project_, *items)) {
                fail(QStringLiteral("the recurring items of %1 could not be saved; nothing "
                                    "was added")
                         .arg(name()));
                return;
            }
        }
        checkDailyStatistics(store_, settings_);
        const RecurringAdded added = addDueRecurringItems(store_, project_, today);
        outcome_.heldTextChanged = added.heldListChanged;
        if (added.added > 0) {
            print(QStringLiteral("It falls due today: added to the list of %1").arg(name()));
            countersSavedAfter(QStringLiteral("the list of %1 holds it").arg(name()));
        } else if (added.failed) {
            partlyStored(QStringLiteral("the recurring item is stored"),
                         {QStringLiteral("it falls due today and could not be added to the "
                                         "list; the window adds it at its next start")});
        }
    }

    // The figures of the Statistics screen, of every project or of one.
    void stats()
    {
        const bool one = !request_.project.isEmpty();
        const CompletionStats figures =
            statisticsOf(store_, one ? store_.keyOf(project_) : QString());
        reply_.out =
            statsOutput(figures, one ? name() : QString(), request_.byWeek, request_.format);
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

    // Every line that holds the words, as Find in the window finds them and in
    // its order: a list's items by their number (as list shows them, so done
    // and the others take them), then the archives' and the histories' lines
    // (newest first). The lines of one project (--project) or of the lists
    // alone (--lists-only) when asked. Nothing found is exit code 1, as grep has it.
    void find()
    {
        Finder finder(store_);
        finder.open(QString(), request_.listsOnly);
        finder.setQuery(request_.words.join(QLatin1Char(' ')));
        const QString onlyKey = request_.project.isEmpty() ? QString() : store_.keyOf(project_);
        const FindIndex &index = finder.index();
        std::vector<FoundItem> found;
        std::map<QString, std::vector<NumberedItem>> listed;  // by project name
        std::map<int, int> markers;  // a list file's marker line, by its place in the index
        for (int row = 0; row < finder.count(); ++row) {
            const FoundLine at = finder.at(row);
            const FindSource &source = index.source(at.file);
            if (!onlyKey.isEmpty() && source.key != onlyKey)
                continue;
            FoundItem item;
            item.project = source.name;
            item.kind = source.kind;
            const QString line = index.line(at.file, at.line);
            if (source.kind != ListKindList) {
                item.item.text = line;
                found.push_back(item);
                continue;
            }
            auto marker = markers.find(at.file);
            if (marker == markers.end())
                marker = markers.emplace(at.file, index.markerLine(at.file)).first;
            item.item.line = at.line;
            item.item.number = at.line < marker->second ? at.line + 1 : at.line;
            item.item.active = at.line > marker->second;
            item.item.state = line.startsWith(DoneMark) ? ItemState::Done
                : line.startsWith(ReviewMark)           ? ItemState::Review
                                                        : ItemState::Open;
            item.item.text = searchedPart(line).toString();
            listed[source.name].push_back(item.item);
            found.push_back(item);
        }
        for (const auto &[project, items] : listed)
            recordListing(request_.dataDir, project, items, Listing::Part);
        if (found.empty())
            reply_.exitCode = ExitFailed;
        if (jsonAsked()) {
            reply_.out = foundJson(found);
            return;
        }
        qsizetype width = 0;
        int numberWidth = 2;
        for (const FoundItem &item : found) {
            width = std::max(width, item.project.size());
            numberWidth = std::max<int>(numberWidth, int(QString::number(item.item.number).size()));
        }
        for (const FoundItem &item : found) {
            QString where;
            if (item.kind == ListKindList) {
                const QChar mark = item.item.state == ItemState::Done ? QLatin1Char('x')
                    : item.item.state == ItemState::Review            ? ReviewMark
                                                                      : QLatin1Char(' ');
                where = QStringLiteral("%1 %2 ").arg(item.item.number, numberWidth).arg(mark);
            } else {
                where = item.kind == ListKindArchive ? QStringLiteral("archive: ")
                                                     : QStringLiteral("history: ");
            }
            print(item.project.leftJustified(width) + QStringLiteral("  ") + where +
                  item.item.text);
        }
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
        if (jsonAsked()) {
            reply_.out = projectsJson(records, settings_.currDay == today);
            return;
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

    // The list's lines: straight from its file when no screen holds the list
    // and no change of it waits to be saved, so that a page costs its own
    // lines; else (and for a file the store has to put right) as the store
    // loads the list.
    void list()
    {
        ListSession session(store_, project_, ListKindList);
        if (!session.live() && !listWaitsToBeSaved(store_, store_.keyOf(project_))) {
            const std::unique_ptr<ListLines> mapped =
                mappedListFile(projectFilePath(store_, project_, ListSuffix));
            if (mapped && listFrom(*mapped))
                return;
        }
        if (loadList(session))
            listFrom(*heldListLines(store_));
    }

    // The rows of the part asked for, every line of it (the marker line takes
    // a row in the whole list, as it does on the screen), or with --page N the
    // N-th ListPageRows of them, of which only those lines are read. The
    // numbers are as wide as the largest one shown needs. False when the lines
    // could not be read this way.
    bool listFrom(ListLines &list)
    {
        constexpr int All = std::numeric_limits<int>::max();
        const auto upTo = [](qint64 lines) { return int(std::min<qint64>(lines, All)); };
        int first = 0;  // the part's first line
        if (request_.part == ListPart::Active) {
            for (int lines = ListPageRows; list.markerLine() < 0; lines = upTo(qint64(lines) * 2))
                if (!list.readLines(lines))
                    return false;
            first = list.markerLine() + 1;
        }
        const qint64 from =
            first + (request_.page > 0 ? qint64(request_.page - 1) * ListPageRows : 0);
        const std::optional<int> read =
            list.readLines(upTo(request_.page > 0 ? from + ListPageRows : All), upTo(from));
        if (!read)
            return false;
        qint64 end = *read;
        if (request_.part == ListPart::Backlog && list.markerLine() >= 0)
            end = std::min<qint64>(end, list.markerLine());
        if (request_.page > 1 && from >= end)
            return pageBeyondTheEnd(list, first);
        std::vector<NumberedItem> items;
        std::optional<size_t> markerRow;  // the marker line's row comes before this item
        for (qint64 line = from; line < end; ++line) {
            if (line == list.markerLine())
                markerRow = items.size();
            else
                items.push_back(list.item(int(line)));
        }
        const int width =
            std::max<int>(2, items.empty() ? 0 : int(QString::number(items.back().number).size()));
        const QString marker =
            QString(width + 3, QLatin1Char(' ')) + BacklogMarker.toString() + u'\n';
        QString text;
        for (size_t i = 0; i < items.size(); ++i) {
            if (markerRow == i)
                text += marker;
            const NumberedItem &item = items[i];
            const QChar mark = item.state == ItemState::Done ? QLatin1Char('x')
                : item.state == ItemState::Review            ? ReviewMark
                                                             : QLatin1Char(' ');
            text += QStringLiteral("%1 %2 ").arg(item.number, width).arg(mark) + item.text + u'\n';
        }
        if (markerRow == items.size())
            text += marker;
        recordListing(request_.dataDir, name(), items,
                      request_.part == ListPart::Whole && request_.page == 0 ? Listing::WholeList
                                                                             : Listing::Part);
        reply_.out = jsonAsked() ? listingJson(name(), request_.page, items) : text.toUtf8();
        return true;
    }

    // A page past the part's last line: how many pages there are, read to the end.
    bool pageBeyondTheEnd(ListLines &list, int first)
    {
        const std::optional<int> lines =
            list.readLines(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
        if (!lines)
            return false;
        const int rows = request_.part == ListPart::Whole ? *lines
            : request_.part == ListPart::Backlog          ? list.markerLine()
                                                          : *lines - first;
        const int pages = std::max(1, (rows + ListPageRows - 1) / ListPageRows);
        fail(QStringLiteral("%1 has %2 of %3 lines")
                 .arg(name(),
                      pages == 1 ? QStringLiteral("only one page")
                                 : QStringLiteral("%1 pages").arg(pages),
                      QString::number(ListPageRows)));
        return true;
    }

    void add()
    {
        const QString text = entryText(request_.words);
        if (text.isEmpty()) {
            fail(QStringLiteral("the item text is empty"));
            return;
        }
        // entryText() replaces control characters one for one, so a shorter result means the text
        // was cut. The note gives the real length, which can be 97 when the limit would have split
        // a surrogate pair.
        if (request_.words.join(QLatin1Char(' ')).size() > text.size())
            note(QStringLiteral("the item was cut to its first %1 characters").arg(text.size()));
        appendItems({text});
    }

    void import()
    {
        // Each item goes through entryText() by itself, as one typed item would; shortened ones
        // are counted so that a long import gives one note instead of many.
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
    // written back, as the item list would. True when the items are in the
    // list file (the counters may still be unsaved: that is told).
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
            countersSavedAfter(addedStored());
            return true;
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
            return fail(QStringLiteral("the list of %1 could not be written; nothing was added")
                            .arg(name()));
        case ListFileAppend::Torn:
            // Part of the lines may be in the file, and read as an item: a
            // script must look before it adds again.
            saveTable();
            note(QStringLiteral("the list of %1 could not be written, nor cut back: its last line "
                                "may be a part of what was added; list it before adding again")
                     .arg(name()));
            reply_.exitCode = ExitPartlyStored;
            return false;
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
        countersSavedAfter(addedStored());
        return true;
    }

    QString addedStored() const
    {
        return QStringLiteral("the list of %1 holds what was added").arg(name());
    }

    bool notAdded(const Rollback &rollback)
    {
        rollback.apply();
        saveTable();
        return fail(
            QStringLiteral("the list of %1 could not be saved; nothing was added").arg(name()));
    }

    // Saves the table; false when "proj.dat" could not be written (its change
    // stays marked, for a window to save it later).
    bool tableSaved()
    {
        // A command's new counters are a few bytes of one record: written in
        // place where that is safe, else the table is saved whole.
        if (saveTableChangeInPlace(store_))
            return true;
        saveProjectData(store_);
        return !store_.table.projectsDirty;
    }

    // The table saved with nothing else changed, or only the daily reset.
    bool saveTable()
    {
        if (tableSaved())
            return true;
        return fail(QStringLiteral("the counters could not be saved (proj.dat)"));
    }

    // The table saved after a change that is stored as `stored` says.
    void countersSavedAfter(const QString &stored)
    {
        if (!tableSaved())
            partlyStored(stored, {QStringLiteral("the counters could not be saved (proj.dat)")});
    }

    // A single word that is no positive number turns the whole request into a text search: "3
    // eggs" is looked up as text, and so is "0", as items count from 1.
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

    ItemChange actOn(const NumberedItem &item)
    {
        if (request_.command == Command::Archive)
            return archiveListItem(store_, item.line, project_);
        return removeString(store_, item.line, project_,
                            request_.command == Command::MoveToEnd ? 1 : 0);
    }

    // Why an item was left as it was.
    QString notChanged(const NumberedItem &item, ItemChange change) const
    {
        const QString verb = request_.command == Command::Archive ? QStringLiteral("archived")
            : request_.command == Command::MoveToEnd ? QStringLiteral("moved to the end")
                                                     : QStringLiteral("completed");
        const QString what =
            QStringLiteral("item %1 of %2 (%3) could not be %4: ")
                .arg(QString::number(item.number), name(), quoted(item.text), verb);
        switch (change) {
        case ItemChange::ArchiveNotWritten: {
            const QString path = projectFilePath(store_, project_, ArchiveSuffix);
            return what +
                (QFileInfo::exists(path)
                     ? QStringLiteral("its archive could not be written (%1)").arg(path)
                     : QStringLiteral("its archive file is missing (%1)").arg(path));
        }
        case ItemChange::HistoryNotWritten:
            return what +
                QStringLiteral("its history could not be written (%1)")
                    .arg(projectFilePath(store_, project_, HistorySuffix));
        case ItemChange::NoItem:
        case ItemChange::Made:
        case ItemChange::MadeWithoutHistory:
            break;
        }
        return what + QStringLiteral("it is no open item");
    }

    // The files that hold a change of this command once its list is written.
    QString changeStored() const
    {
        return request_.command == Command::Archive
            ? QStringLiteral("the list, the archive and the history of %1 hold the change")
                  .arg(name())
            : QStringLiteral("the list and the history of %1 hold the change").arg(name());
    }

    // Each item's history (and archive) line is written before its list line
    // changes, and the list is written back once, after all of them: a line
    // or a list that cannot be written takes every line of the command back
    // again, and nothing is changed. Only what cannot be taken back (a second
    // failure) is kept and stored as far as it goes, and told.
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
        std::vector<NumberedItem> made;
        QStringList notStored;
        for (const NumberedItem &item : *items) {
            const ItemChange change = actOn(item);
            if (change == ItemChange::MadeWithoutHistory)
                notStored.append(QStringLiteral("the history lines of item %1 (%2) could not be "
                                                "written")
                                     .arg(QString::number(item.number), quoted(item.text)));
            if (itemChanged(change)) {
                made.push_back(item);
                continue;
            }
            const QString why = notChanged(item, change);
            if (rollback.apply() || made.empty()) {
                saveTable();
                fail(why + QStringLiteral("; nothing was changed"));
                return;
            }
            notStored.append(why);
            break;
        }
        if (!session.writeBack()) {
            const QString why = QStringLiteral("the list of %1 could not be saved").arg(name());
            if (rollback.apply()) {
                saveTable();
                fail(why + QStringLiteral("; nothing was changed"));
                return;
            }
            // The lines could not be taken back: they tell of a change that
            // only a window's held text still holds, to be written later.
            partlyStored(request_.command == Command::Archive
                             ? QStringLiteral("the archive and the history of %1 hold the change")
                                   .arg(name())
                             : QStringLiteral("the history of %1 holds the change").arg(name()),
                         {why + (session.live() ? QStringLiteral(" yet") : QString())});
            tableSaved();
            return;
        }
        outcome_.heldTextChanged = session.live();
        const QString done = request_.command == Command::Archive ? QStringLiteral("Archived")
            : request_.command == Command::MoveToEnd ? QStringLiteral("Moved to the end")
                                                     : QStringLiteral("Completed");
        for (const NumberedItem &item : made)
            print(done + QStringLiteral(": ") + item.text);
        if (!tableSaved())
            notStored.append(QStringLiteral("the counters could not be saved (proj.dat)"));
        if (!notStored.isEmpty())
            partlyStored(changeStored(), notStored);
    }

    // The lines of the project's history or archive; nullopt when the file
    // cannot be read, an empty list when there is none yet (its first line
    // creates it).
    std::optional<QStringList> fileLines(int kind, const QString &what)
    {
        const QString path = projectFilePath(
            store_, project_, kind == ListKindHistory ? HistorySuffix : ArchiveSuffix);
        if (!QFileInfo::exists(path))
            return QStringList();
        ListSession session(store_, project_, kind);
        if (!session.load()) {
            fail(QStringLiteral("the %1 of %2 cannot be read (%3)").arg(what, name(), path));
            return std::nullopt;
        }
        QStringList lines;
        lines.reserve(listLineCount(store_));
        for (int line = 0; line + 1 < listLineCount(store_); ++line)
            lines.append(wholeListLine(store_, line).value_or(QString()));
        return lines;
    }

    void history()
    {
        std::optional<QStringList> lines = fileLines(ListKindHistory, QStringLiteral("history"));
        if (!lines)
            return;
        const QDate today = localNow().date();
        if (request_.since.isValid())
            lines = historyLinesSince(*lines, request_.since, today);
        if (jsonAsked()) {
            reply_.out = historyJson(name(), *lines, today);
            return;
        }
        for (const QString &line : *lines)
            print(line);
    }

    void showArchive()
    {
        const std::optional<QStringList> lines =
            fileLines(ListKindArchive, QStringLiteral("archive"));
        if (!lines)
            return;
        if (jsonAsked()) {
            reply_.out = archiveJson(name(), *lines);
            return;
        }
        for (const QString &line : *lines)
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
        const ProjectTable before = store_.table;
        if (createNewProject(store_, text) != 1) {
            fail(refusalText(RefusalReason::NotCreated));
            return;
        }
        // A project is its record in "proj.dat": without it the new files are
        // leftovers, which the next creation of that name clears away.
        if (!tableSaved()) {
            store_.table = before;
            fail(QStringLiteral("the project table could not be saved (proj.dat); %1 was not "
                                "created")
                     .arg(quoted(cutProjectName(text))));
            return;
        }
        outcome_.key = store_.keyOf(store_.table.projectCount - 1);
        outcome_.projectAdded = true;
        print(QStringLiteral("Created the project ") + cutProjectName(text));
    }

    // newProject() handles None and Empty itself; they are listed for completeness and share the
    // general reason.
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
    // Both are references, so the caller's objects must outlive the run.
    const Request &request_;
    RunOutcome &outcome_;
    Reply reply_;
    // findProject() also reads NoProject as "no exact match yet", so this starting value matters.
    int project_ = NoProject;
};

}  // namespace

Reply runRequest(Store &store, Settings &settings, const Request &request, RunOutcome *outcome)
{
    RunOutcome ignored;
    if (request.command == Command::Backup || request.command == Command::Restore)
        return runBackupRequest(store, settings, request,
                                &(outcome ? *outcome : ignored).dataRestored);
    // The files a command replaces share their folder: it is synced once, as
    // the command ends and before its reply goes out.
    const FolderSyncs folderSyncs;
    return CommandRun(store, settings, request, outcome ? *outcome : ignored).run();
}
