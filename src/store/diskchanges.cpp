#include "store/diskchanges.h"

#include "core/datapaths.h"
#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "store/linemerge.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/listwriter.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"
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
    if (bytes->startsWith("\xFF\xFE") || bytes->contains('\0')) {
        QString text(bytes->size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(uchar(bytes->at(2 * i)) | uchar(bytes->at(2 * i + 1)) << 8));
        return text;
    }
    return QString::fromUtf8(*bytes);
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
    if (heldListIs(store, projectName)) {
        takeInHeldFileChange(store, nullptr);
        const SplitText ours = splitListText(heldListAsStored(store));
        const LineMerge merged = mergeListCopy(ours.lines, copy.lines, done);
        if (!sameLines(merged.lines, ours.lines))
            holdChangedListText(store, textOf(merged.lines));
        return writeHeldListNow(store);
    }
    const std::optional<QString> text = fileText(path);
    const SplitText file = splitListText(text.value_or(QString()));
    const LineMerge merged = mergeListCopy(file.lines, copy.lines, done);
    if (text && sameLines(merged.lines, file.lines))
        return true;
    if (!saveText(path, textOf(merged.lines)))
        return false;
    recountOpenItems(store, projectName);
    saveProjectData(store);
    return true;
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

// A record whose list file is gone was deleted on another machine whose
// table did not reach this one before its files' deletion did: it goes too
// (unless its list is held here), and what is left of its files goes to the
// trash. Never when every record's list is gone: that is a folder not there,
// not deletions. A project deleted here while its list changed elsewhere
// came back with its list alone: its history and archive begin again, empty.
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
        for (const QStringView suffix : {HistorySuffix, ArchiveSuffix}) {
            const QString path = projectFilePath(store, project, suffix);
            const bool there = fileIdentityAt(path).size >= 0;
            if (hasList && !there)
                createNewFile(path, listFileBytes({}));
            else if (!hasList && there)
                leftovers.append(path);
        }
        if (!hasList)
            gone.push_back(key);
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
    return dropProjectsDeletedElsewhere(store) || changed;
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
            if (!original->endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ||
                isLanguageFileName(*original))
                return false;
            const std::optional<QString> copyText = fileText(copyPath);
            if (!copyText)
                return false;
            const SplitText copy = splitListText(*copyText);
            const QString stem = original->chopped(4);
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
    // 0: history or archive, 1: list, 2: proj.dat.
    const auto rank = [](const QString &original) {
        if (original == ProjectTableFileName)
            return 2;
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
