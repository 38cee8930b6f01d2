#include "store/diskchanges.h"

#include "core/datapaths.h"
#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "store/linemerge.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/listwriter.h"
#include "store/mergedoubts.h"
#include "store/projectevents.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"
#include "store/recurring.h"
#include "store/tablemerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// The names sync engines give a conflict copy, each with the original's stem
// and extension captured (groups "stem" and "ext"). Syncthing's first; a new
// engine is one more row.
const std::array<QRegularExpression, 3> &conflictPatterns()
{
    static const std::array<QRegularExpression, 3> patterns = {
        // Syncthing: Home.sync-conflict-20261230-223240-NLVDOCU.txt
        QRegularExpression(QStringLiteral(
            R"(^(?<stem>.+)\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}(?<ext>\.[^.]*)?$)")),
        // Nextcloud and ownCloud: Home (conflicted copy 2026-12-30 223240).txt
        QRegularExpression(QStringLiteral(
            R"(^(?<stem>.+) \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\)(?<ext>\.[^.]*)?$)")),
        // Dropbox: Home (Anna's conflicted copy 2026-12-30).txt
        QRegularExpression(QStringLiteral(
            R"(^(?<stem>.+) \([^()]*conflicted copy \d{4}-\d{2}-\d{2}(?: \(\d+\))?\)(?<ext>\.[^.]*)?$)")),
    };
    return patterns;
}

std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None)
        return std::nullopt;
    return readRest(file);
}

// A list, history or archive file's text as the loader decodes it: UTF-16LE
// after its mark or where zero bytes show it, else 8-bit text.
std::optional<QString> fileText(const QString &path)
{
    const std::optional<QByteArray> bytes = fileBytes(path);
    if (!bytes)
        return std::nullopt;
    return textOfLineFileBytes(*bytes);
}

QString textOf(const QList<QStringView> &lines)
{
    QString text(QChar(0xFEFF));
    for (const QStringView line : lines)
        text.append(line).append(u"\r\n");
    return text;
}

bool sameLines(const QList<QStringView> &a, const std::vector<QStringView> &b)
{
    return size_t(a.size()) == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The project's history, with the histories a sync engine left beside it as
// conflict copies: what tells a completion from an addition without a base.
QSet<QString> completedInHistories(const Store &store, const QString &project)
{
    const QString history = QFileInfo(projectFilePath(store, project, HistorySuffix)).fileName();
    QStringList paths {store.dataDir + QLatin1Char('/') + history};
    const QStringList names = QDir(store.dataDir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (conflictCopyOriginal(name) == history)
            paths.append(store.dataDir + QLatin1Char('/') + name);
    }
    QSet<QString> done;
    for (const QString &path : paths) {
        if (const std::optional<QString> text = fileText(path))
            done += completedTexts(splitListText(*text).lines);
    }
    return done;
}

// The items of a list file (its lines less the marker line); -1 when it cannot be read.
int itemsInListFile(const QString &path)
{
    const std::optional<QString> text = fileText(path);
    if (!text)
        return -1;
    const SplitText split = splitListText(*text);
    const bool marker = std::find(split.lines.begin(), split.lines.end(), QStringView(u"-----")) !=
        split.lines.end();
    return int(split.lines.size()) - (marker ? 1 : 0);
}

// The project's open count put right after its list was merged.
void recountOpenItems(Store &store, const QString &projectName)
{
    const int project = store.projectIndexOf(projectKey(projectName));
    ProjectRecord *record = store.projectRecord(project);
    if (!record)
        return;
    const int items = itemsInListFile(projectFilePath(store, project, ListSuffix));
    if (items >= 0 && record->openCount != items) {
        record->openCount = items;
        store.table.projectsDirty = 1;
    }
}

bool saveText(const QString &path, const QString &text)
{
    return saveFileAtomically(path, utf16LeBytes(text));
}

// The history or archive file at `path`, merged with its copy (a union).
bool mergeLineFileCopy(Store &store, const QString &path, const SplitText &copy)
{
    const std::optional<QString> text = fileText(path);
    const SplitText file = splitListText(text.value_or(QString()));
    const LineMerge merged = unionOfLines(file.lines, copy.lines);
    if (sameLines(merged.lines, file.lines) && text)
        return true;
    if (!saveText(path, textOf(merged.lines)))
        return false;
    // A viewer's text of that file is read again.
    ListText &list = store.list;
    if (list.listText && list.textKind != ListKindList)
        takeInHeldFileChange(store, nullptr);
    return true;
}

bool heldListIs(Store &store, const QString &projectName)
{
    const ListText &list = store.list;
    return list.listText && list.textKind == ListKindList &&
        list.textKey == projectKey(projectName) && !list.textKey.isEmpty();
}

bool mergeListFileCopy(Store &store, const QString &projectName, const QString &path,
                       const SplitText &copy)
{
    const QSet<QString> done = completedInHistories(store, projectName);
    const QString key = projectKey(projectName);
    if (heldListIs(store, projectName)) {
        takeInHeldFileChange(store, nullptr);
        const SplitText ours = splitListText(heldListAsStored(store));
        const LineMerge merged = mergeListCopy(ours.lines, copy.lines, done);
        noteMergeDoubts(store, key, ours.lines, copy.lines, merged.lines, done);
        if (!sameLines(merged.lines, ours.lines))
            holdChangedListText(store, textOf(merged.lines));
        return writeHeldListNow(store);
    }
    const std::optional<QString> text = fileText(path);
    const SplitText file = splitListText(text.value_or(QString()));
    const LineMerge merged = mergeListCopy(file.lines, copy.lines, done);
    noteMergeDoubts(store, key, file.lines, copy.lines, merged.lines, done);
    if (text && sameLines(merged.lines, file.lines))
        return true;
    if (!saveText(path, textOf(merged.lines)))
        return false;
    recountOpenItems(store, projectName);
    saveProjectData(store);
    return true;
}

// Takes `completions` of the line `text` out of the project's list, less
// those the list lost since a merge left it `inList` times there: the
// completions another machine made whose history lines arrived after its
// list had been merged. True when the list changed.
bool takeOutCompletedElsewhere(Store &store, int project, const MergeDoubt &doubt, int completions)
{
    const QString name = store.projectRecord(project)->nameString();
    const bool held = heldListIs(store, name);
    const QString path = projectFilePath(store, project, ListSuffix);
    std::optional<QString> text;
    if (held) {
        takeInHeldFileChange(store, nullptr);
        text = heldListAsStored(store);
    } else {
        text = fileText(path);
    }
    if (!text)
        return false;
    const SplitText list = splitListText(*text);
    const int there = linesNamed(list.lines, doubt.text);
    int left = std::min(there, completions - std::max(0, doubt.inList - there));
    if (left <= 0)
        return false;
    if (tracing())
        writeLog("a completion from elsewhere carried out after a merge: " + logText(doubt.text));
    QList<QStringView> kept;
    for (const QStringView line : list.lines) {
        if (left > 0 && doubtText(line) == doubt.text)
            --left;
        else
            kept.append(line);
    }
    if (held) {
        holdChangedListText(store, textOf(kept));
        writeHeldListNow(store);
        return true;
    }
    if (!saveText(path, textOf(kept)))
        return false;
    recountOpenItems(store, name);
    saveProjectData(store);
    return true;
}

// The lines merges kept in doubt whose project's history now shows them
// completed are settled (mergedoubts.h); so are those whose project is gone.
// A doubt whose history did not move since costs a stat. A list changed is
// told in `taken`.
void settleMergeDoubts(Store &store, TakenInChanges &taken)
{
    std::vector<MergeDoubt> &doubts = heldMergeDoubts(store);
    bool settled = false;
    for (auto it = doubts.begin(); it != doubts.end();) {
        const int project = store.projectIndexOf(it->key);
        if (project == NoProject) {
            it = doubts.erase(it);
            settled = true;
            continue;
        }
        const QString history = projectFilePath(store, project, HistorySuffix);
        const FileIdentity identity = fileIdentityAt(history);
        if (identity == it->history) {
            ++it;
            continue;
        }
        it->history = identity;
        const std::optional<QString> text = fileText(history);
        const int completions = text ? completionsOf(splitListText(*text).lines, it->text) : 0;
        if (completions == 0) {
            ++it;
            continue;
        }
        const MergeDoubt doubt = *it;
        it = doubts.erase(it);
        settled = true;
        if (takeOutCompletedElsewhere(store, project, doubt, completions)) {
            taken.tableChanged = true;
            taken.listChanged = taken.listChanged || heldListIs(store, doubt.key);
        }
    }
    if (settled)
        saveMergeDoubts(store);
}

bool mergeTableFileCopy(Store &store, const QString &copyPath)
{
    const std::optional<std::vector<ProjectRecord>> copy = readProjectTableFile(copyPath);
    if (!copy)
        return false;
    if (!store.table.projects)
        getProjectData(store, nullptr);
    takeInTableFileChange(store, false);
    ProjectTable &table = store.table;
    if (!table.projects)
        return false;
    std::vector<ProjectRecord> merged =
        mergeTableCopy(*table.projects, *copy, [&store](const ProjectRecord &record) {
            return QFileInfo::exists(projectFilePath(store, record.nameString(), ListSuffix));
        });
    table.projects = std::move(merged);
    table.projectCount = int(table.projects->size());
    table.projectsDirty = 1;
    for (const ProjectRecord &record : *copy)
        recountOpenItems(store, record.nameString());
    saveProjectData(store);
    return table.projectsDirty == 0;
}

// A record whose list file is not there is one of two: a project deleted
// on another machine whose table did not reach this one before its files'
// deletion did, or a new one whose table reached it before its files. The
// lifecycle file (projectevents.h) tells them apart: latest deleted, it goes
// (unless its list is held here) and what is left of its files goes to the
// trash; latest created, it waits for its list. With no event, it waits
// while its history or archive is there (arriving with the list, or going
// after it) and goes once neither is. Never when every record's list is
// gone: that is a folder not there, not deletions. A project deleted here
// while its list changed elsewhere came back with its list alone: its
// history and archive begin again, empty.
bool dropProjectsDeletedElsewhere(Store &store)
{
    ProjectTable &table = store.table;
    if (!table.projects || table.projectCount == 0)
        return false;
    std::vector<QString> gone;
    QStringList leftovers;
    for (int project = 0; project < table.projectCount; ++project) {
        const QString key = store.keyOf(project);
        if (key.isEmpty() || (store.list.listText && store.list.textKey == key))
            continue;
        const bool hasList = fileIdentityAt(projectFilePath(store, project, ListSuffix)).size >= 0;
        QStringList there;
        for (const QStringView suffix : {HistorySuffix, ArchiveSuffix}) {
            const QString path = projectFilePath(store, project, suffix);
            const bool found = fileIdentityAt(path).size >= 0;
            if (hasList && !found)
                createNewFile(path, listFileBytes({}));
            else if (!hasList && found)
                there.append(path);
        }
        if (hasList)
            continue;
        const std::map<QString, ProjectLife> &lives = projectLives(store);
        const auto life = lives.find(key);
        if (life == lives.end() ? !there.isEmpty() : !life->second.deleted)
            continue;
        gone.push_back(key);
        leftovers += there;
    }
    if (gone.empty() || int(gone.size()) == table.projectCount)
        return false;
    std::erase_if(*table.projects, [&gone](const ProjectRecord &record) {
        return std::find(gone.begin(), gone.end(), projectKey(record.nameString())) != gone.end();
    });
    table.projectCount = int(table.projects->size());
    table.projectsDirty = 1;
    forgetListsOfRemovedProjects(store);
    for (const QString &path : leftovers)
        discardProjectFile(store, path);
    return true;
}

// A project whose latest event is its creation and whose list is there, but
// which the table lacks: a table that reached a machine before the new
// project's files did dropped it, and that table went on to the others. It
// is put back, counted from its list (its completion counts begin again).
bool restoreProjectsCreatedElsewhere(Store &store)
{
    ProjectTable &table = store.table;
    if (!table.projects)
        return false;
    bool restored = false;
    for (const auto &[key, life] : projectLives(store)) {
        if (life.deleted || store.projectIndexOf(key) != NoProject)
            continue;
        const QString path = projectFilePath(store, life.name, ListSuffix);
        if (path.isEmpty() || fileIdentityAt(path).size < 0)
            continue;
        // Its files are there, so only a name the program could not have
        // made (a language file's, one too long) is refused.
        const ProjectNameProblem problem = checkNewProjectName(store, life.name);
        if ((problem != ProjectNameProblem::None && problem != ProjectNameProblem::AlreadyExists) ||
            cutProjectName(life.name) != life.name)
            continue;
        if (tracing())
            writeLog("a project created elsewhere put back: " + logText(life.name));
        ProjectRecord record;
        record.setName(life.name);
        record.openCount = std::max(0, itemsInListFile(path));
        table.projects->push_back(record);
        table.projectCount = int(table.projects->size());
        table.projectsDirty = 1;
        table.countedLists[key] = fileIdentityAt(path);
        restored = true;
    }
    return restored;
}

// The open counts of the projects whose list file moved since it was last
// counted, put right from the file (the held list is counted as it is held):
// a list and the table reach a machine apart, each replacing its file. A list
// never counted before (the first look after the table was read) has not
// moved: a count it puts right only corrects the table, nothing came from
// elsewhere, so it sets `corrected` instead of being reported.
bool recountMovedLists(Store &store, bool &corrected)
{
    ProjectTable &table = store.table;
    if (!table.projects)
        return false;
    bool changed = false;
    std::map<QString, FileIdentity> counted;
    for (int project = 0; project < table.projectCount; ++project) {
        ProjectRecord *record = store.projectRecord(project);
        if (!record || record->isDeleted())
            continue;
        const QString key = projectKey(record->nameString());
        const QString path = projectFilePath(store, project, ListSuffix);
        const FileIdentity identity = fileIdentityAt(path);
        counted[key] = identity;
        const auto before = table.countedLists.find(key);
        const bool countedBefore = before != table.countedLists.end();
        if (countedBefore && before->second == identity)
            continue;
        const ListText &held = store.list;
        if (held.listText && held.textKind == ListKindList && held.textKey == key)
            continue;
        const int items = itemsInListFile(path);
        if (items >= 0 && record->openCount != items) {
            record->openCount = items;
            table.projectsDirty = 1;
            (countedBefore ? changed : corrected) = true;
        }
    }
    table.countedLists = std::move(counted);
    const bool dropped = dropProjectsDeletedElsewhere(store);
    return restoreProjectsCreatedElsewhere(store) || dropped || changed;
}

}  // namespace

TakenInChanges takeInChangesFromDisk(Store &store)
{
    TakenInChanges taken;
    if (!store.hasDataDir())
        return taken;
    guarded("takeInChangesFromDisk", [&] {
        finishListWrites(store);
        taken.tableChanged = takeInTableFileChange(store, false);
        taken.listChanged = takeInHeldFileChange(store, &taken.keptTwice);
        taken.tableChanged = recountMovedLists(store, taken.countsCorrected) || taken.tableChanged;
        settleMergeDoubts(store, taken);
        // What a write-back's merge kept twice, merged from elsewhere too.
        if (!store.keptTwiceUntold.isEmpty()) {
            taken.keptTwice = std::exchange(store.keptTwiceUntold, {}) + taken.keptTwice;
            taken.listChanged = true;
        }
        // The merged list's count is the table's too.
        if (taken.listChanged && store.table.projectsDirty)
            taken.tableChanged = true;
    });
    return taken;
}

bool isSyncEngineTemporaryName(QStringView fileName)
{
    return fileName.endsWith(u".tmp", Qt::CaseInsensitive) &&
        (fileName.startsWith(u".syncthing.", Qt::CaseInsensitive) ||
         fileName.startsWith(u"~syncthing~", Qt::CaseInsensitive));
}

std::optional<QString> conflictCopyOriginal(const QString &fileName)
{
    // Every engine's copy calls itself a conflict: the other names, which a
    // command's look at the folder meets every time, never build the patterns.
    if (!fileName.contains(u"conflict"))
        return std::nullopt;
    for (const QRegularExpression &pattern : conflictPatterns()) {
        const QRegularExpressionMatch match = pattern.match(fileName);
        if (match.hasMatch())
            return match.captured(u"stem") + match.captured(u"ext");
    }
    return std::nullopt;
}

bool mergeConflictCopy(Store &store, const QString &copyPath)
{
    const std::optional<QString> original = conflictCopyOriginal(QFileInfo(copyPath).fileName());
    if (!original || !store.hasDataDir())
        return false;
    if (tracing())
        writeLog("merging a conflict copy: " + logText(QFileInfo(copyPath).fileName()));
    return guarded(
        "mergeConflictCopy",
        [&] {
            finishListWrites(store);
            const QString path = dataFilePath(store.dataDir, *original);
            if (*original == ProjectTableFileName)
                return mergeTableFileCopy(store, copyPath);
            if (*original == ProjectEventsFileName)
                return mergeProjectEventsCopy(store, copyPath);
            if (!original->endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ||
                isLanguageFileName(*original))
                return false;
            const std::optional<QString> copyText = fileText(copyPath);
            if (!copyText)
                return false;
            const SplitText copy = splitListText(*copyText);
            const QString stem = original->chopped(4);
            if (stem.endsWith(RecurringSuffix, Qt::CaseInsensitive))
                return mergeRecurringFileCopy(path, *copyText);
            for (const QStringView suffix : {HistorySuffix, ArchiveSuffix}) {
                if (stem.endsWith(suffix, Qt::CaseInsensitive))
                    return mergeLineFileCopy(store, path, copy);
            }
            return mergeListFileCopy(store, stem, path, copy);
        },
        [] { return false; });
}

std::vector<MergedCopy> mergeConflictCopies(Store &store, QStringList names)
{
    // 0: history, archive or the lifecycle file, 1: list, 2: proj.dat.
    const auto rank = [](const QString &original) {
        if (original == ProjectTableFileName)
            return 2;
        if (original == ProjectEventsFileName)
            return 0;
        const QString stem = original.chopped(std::min<qsizetype>(original.size(), 4));
        return stem.endsWith(HistorySuffix, Qt::CaseInsensitive) ||
                stem.endsWith(ArchiveSuffix, Qt::CaseInsensitive)
            ? 0
            : 1;
    };
    std::vector<std::pair<int, QString>> copies;
    for (const QString &name : names) {
        if (const std::optional<QString> original = conflictCopyOriginal(name))
            copies.emplace_back(rank(*original), name);
    }
    std::sort(copies.begin(), copies.end());
    std::vector<MergedCopy> merged;
    for (const auto &[kind, name] : copies) {
        const QString path = QDir(store.dataDir).filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        MergedCopy outcome {name, MergedCopy::NotMerged};
        if (mergeConflictCopy(store, path))
            outcome.outcome = projectFilesGoToTrash(store) && QFile::moveToTrash(path)
                ? MergedCopy::Trashed
                : MergedCopy::Kept;
        merged.push_back(outcome);
    }
    return merged;
}
