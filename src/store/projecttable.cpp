#include "store/projecttable.h"

#include "core/clock.h"
#include "core/datapaths.h"
#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "core/scale.h"
#include "core/settings.h"
#include "store/linemerge.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/listwriter.h"
#include "store/projectevents.h"
#include "store/projectfiles.h"
#include "store/store.h"
#include "store/tablemerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>

#include <sys/stat.h>
#include <unistd.h>

QStringList starterProjects()
{
    return {QStringLiteral("Home"), QStringLiteral("Work")};
}

// Short enough to fit a row of the first window's width.
QStringList starterItems(const QString &project)
{
    if (project == QLatin1String("Home"))
        return {
            QStringLiteral("Hold an item: its menu"),
            QStringLiteral("+ adds one at the end"),
            QStringLiteral("Swipe left: next page"),
            QStringLiteral("Swipe right: go back"),
        };
    if (project == QLatin1String("Work"))
        return {
            QStringLiteral("Read a page at a time"), QStringLiteral("Finished? Completed"),
            QStringLiteral("Not yet? Move to End"),  QStringLiteral("Archive puts it away"),
            QStringLiteral("F1 shows the help"),
        };
    return {};
}

namespace {

// The table when there is no "proj.dat": the starter lists, counted as
// --data-dir writes them.
std::vector<ProjectRecord> defaultTable()
{
    ProjectRecord home;
    home.setName(u"Home");
    home.openCount = 4;
    ProjectRecord work;
    work.setName(u"Work");
    work.openCount = 5;
    return {home, work};
}

// The 100-byte file form of a record: the name as 40 UTF-16LE code units, then
// the five counters as little-endian int32. Read and written byte by byte, so
// the file does not depend on the struct's layout in memory.
ProjectRecord recordFromBytes(const char *bytes)
{
    const auto byteAt = [bytes](int i) { return uint32_t(uint8_t(bytes[i])); };
    const auto int32At = [&byteAt](int i) {
        return int32_t(byteAt(i) | byteAt(i + 1) << 8 | byteAt(i + 2) << 16 | byteAt(i + 3) << 24);
    };
    ProjectRecord record;
    for (int i = 0; i < ProjectNameUnits; ++i)
        record.name[size_t(i)] = char16_t(byteAt(2 * i) | byteAt(2 * i + 1) << 8);
    record.openCount = int32At(80);
    record.completedTotal = int32At(84);
    record.completedToday = int32At(88);
    record.currentLine = int32At(92);
    record.backlogPasses = int32At(96);
    return record;
}

void appendRecordBytes(QByteArray &out, const ProjectRecord &record)
{
    const auto append16 = [&out](uint32_t v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8 & 0xFF));
    };
    const auto append32 = [&append16](int32_t v) {
        append16(uint32_t(v) & 0xFFFF);
        append16(uint32_t(v) >> 16);
    };
    for (const char16_t unit : record.name)
        append16(unit);
    append32(record.openCount);
    append32(record.completedTotal);
    append32(record.completedToday);
    append32(record.currentLine);
    append32(record.backlogPasses);
}

std::vector<ProjectRecord> recordsFromBytes(const QByteArray &bytes)
{
    std::vector<ProjectRecord> records;
    const qsizetype count = bytes.size() / ProjectRecordSize;
    records.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        records.push_back(recordFromBytes(bytes.constData() + i * ProjectRecordSize));
    return records;
}

void holdTable(Store &store, std::vector<ProjectRecord> records)
{
    ProjectTable &table = store.table;
    table.projectCount = int(records.size());
    table.projects = std::move(records);
}

// The held list text names its project by key, so the rows that move up when
// deleted records drop out of the table do not change whose text it is; the
// text of a deleted project is released (its files are gone), so a pending
// write-back can never reach another project's file.
void dropDeletedRecords(Store &store)
{
    ProjectTable &table = store.table;
    std::erase_if(*table.projects, [](const ProjectRecord &r) { return r.isDeleted(); });
    table.projectCount = int(table.projects->size());
}

// A "proj.dat" that exists but cannot be read is never replaced: it may hold
// every project the user has, and the table in memory is only the default one.
// Nor is a symbolic link in its place, which is neither read nor followed.
bool mayReplaceProjectFile(const QString &path)
{
    QFile file(path);
    const FileProblem problem = openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse);
    return problem == FileProblem::None || problem == FileProblem::Missing;
}

// An unreadable table is told once, when it is first found so.
void noteTableReadResult(Store &store, FileProblem problem)
{
    StoreTrouble &trouble = store.trouble;
    const FileProblem unreadable = problem == FileProblem::Missing ? FileProblem::None : problem;
    if (unreadable != FileProblem::None && trouble.unreadableTable == FileProblem::None)
        trouble.unreadableTableToTell = true;
    trouble.unreadableTable = unreadable;
}

void noteTableSaveResult(Store &store, bool saved, bool toTell)
{
    StoreTrouble &trouble = store.trouble;
    if (saved) {
        trouble.tableSaveFailing = false;
        trouble.tableSaveFailureToTell = false;
        return;
    }
    if (!trouble.tableSaveFailing && toTell)
        trouble.tableSaveFailureToTell = true;
    trouble.tableSaveFailing = true;
}

QByteArray bytesOfTable(const std::vector<ProjectRecord> &records)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(records.size()) * ProjectRecordSize);
    for (const ProjectRecord &record : records) {
        if (!record.isDeleted())
            appendRecordBytes(bytes, record);
    }
    return bytes;
}

QString tablePath(const Store &store)
{
    return dataFilePath(store.dataDir, ProjectTableFileName);
}

// What "proj.dat" holds now, as the base of the next merge.
void noteTableBase(Store &store, const std::vector<ProjectRecord> &records)
{
    ProjectTable &table = store.table;
    std::vector<ProjectRecord> base;
    base.reserve(records.size());
    std::copy_if(records.begin(), records.end(), std::back_inserter(base),
                 [](const ProjectRecord &record) { return !record.isDeleted(); });
    table.base = std::move(base);
    table.baseIdentity = fileIdentityAt(tablePath(store));
    table.resetSinceBase = false;
}

// The counters of two tables differ, leaving the reading positions aside:
// those are each machine's own and never a reason to write the table.
bool countsDiffer(const std::vector<ProjectRecord> &a, const std::vector<ProjectRecord> &b)
{
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].openCount != b[i].openCount ||
            a[i].completedTotal != b[i].completedTotal ||
            a[i].completedToday != b[i].completedToday)
            return true;
    }
    return false;
}

// The table from disk: the file's records, the default table (marked changed)
// when there is no readable file, an empty table when there is no data directory.
void loadTable(Store &store)
{
    ProjectTable &table = store.table;
    if (!store.hasDataDir()) {
        holdTable(store, {});
        return;
    }
    QFile file(dataFilePath(store.dataDir, ProjectTableFileName));
    FileProblem problem = openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse);
    std::optional<QByteArray> bytes;
    if (problem == FileProblem::None) {
        bytes = readRest(file);
        if (!bytes)
            problem = FileProblem::ReadFailed;
    }
    noteTableReadResult(store, problem);
    if (!bytes) {
        holdTable(store, defaultTable());
        table.projectsDirty = 1;
        // No file: what one that appears holds is all theirs. An unreadable
        // one is never replaced, so never merged.
        table.base.reset();
        if (problem == FileProblem::Missing) {
            table.base.emplace();
            table.baseIdentity = FileIdentity {};
            table.resetSinceBase = false;
        }
        return;
    }
    holdTable(store, recordsFromBytes(*bytes));
    noteTableBase(store, *table.projects);
}

void fillRows(Store &store, ProjectRows &rows)
{
    ProjectTable &table = store.table;
    rows.deleteAllRows();
    int inserted = 0;
    for (int i = 0; i < table.projectCount; ++i) {
        rows.insertRow(i, i);
        ++inserted;
    }
    // The estimate takes the whole screen height and rows 60 units high.
    const int rowHeight = std::max(1, scaleByDpi(60, rows.dpiY()));
    if (inserted > rows.screenHeight() / rowHeight)
        table.projectListScrolls = 1;
    const int margin = scaleByDpi(table.projectListScrolls ? 18 : 2, rows.dpiX());
    rows.setColumnWidth(std::clamp(rows.clientWidth() - margin, 0, 0x7FFF));
    if (!table.projects || inserted == 0)
        rows.insertRow(0, NoProject);
    rows.refresh();
}

// The part of a name before its first dot, without trailing blanks: what the
// FAT and Windows file systems compare with the device names.
QStringView deviceStem(QStringView name)
{
    QStringView stem = name.left(name.indexOf(u'.'));
    while (stem.endsWith(u' '))
        stem.chop(1);
    return stem;
}

bool isReservedDeviceName(QStringView stem)
{
    static const std::array<QStringView, 4> plain = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (const QStringView name : plain) {
        if (stem.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (stem.size() != 4 || stem.at(3) < u'1' || stem.at(3) > u'9')
        return false;
    return stem.left(3).compare(u"COM", Qt::CaseInsensitive) == 0 ||
        stem.left(3).compare(u"LPT", Qt::CaseInsensitive) == 0;
}

bool holdsInvalidCharacter(QStringView name)
{
    static const QStringView forbidden = u"<>:\"/\\|?*";
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) ||
            forbidden.contains(c))
            return true;
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Characters that show nothing or move what follows: format characters (bidi
// overrides such as U+202E, zero-width ones such as U+200B, U+FEFF) and the
// line and paragraph separators. A name holding one can look like another.
bool holdsInvisibleCharacter(QStringView name)
{
    for (const char32_t c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

// Names are the same when they read the same: compared in NFC and ignoring
// case, so "Café" typed composed or decomposed is one name.
bool sameName(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C)
               .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive) == 0;
}

QString projectFileName(const QString &name, QStringView suffix)
{
    return name + suffix.toString() + QStringLiteral(".txt");
}

constexpr QStringView ProjectSuffixes[] = {ListSuffix, ArchiveSuffix, HistorySuffix,
                                           RecurringSuffix};

// One of a held record's own three files.
bool isFileOfARecord(Store &store, const QString &fileName)
{
    const ProjectTable &table = store.table;
    if (!table.projects)
        return false;
    for (const ProjectRecord &record : *table.projects) {
        if (record.isDeleted())
            continue;
        for (const QStringView suffix : ProjectSuffixes) {
            if (sameName(fileName, projectFileName(record.nameString(), suffix)))
                return true;
        }
    }
    return false;
}

// What a project interrupted between its files and its record leaves: files
// exactly as a new project gets them (or still empty), which no record uses.
// Such files hold nothing of the user's and do not block the name.
bool isLeftoverOfANewProject(Store &store, const QString &fileName, QStringView suffix)
{
    const QString path = store.dataDir + QLatin1Char('/') + fileName;
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || isFileOfARecord(store, fileName))
        return false;
    const QByteArray fresh =
        suffix == ListSuffix ? listFileBytes({BacklogMarker}) : listFileBytes({});
    if (info.size() != 0 && info.size() != fresh.size())
        return false;
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None)
        return false;
    const std::optional<QByteArray> bytes = readRest(file);
    return bytes && (bytes->isEmpty() || *bytes == fresh);
}

// The files of the data folder that a new project named `name` would have, in
// any case and normalisation, with the suffix each would have.
QList<std::pair<QString, QStringView>> filesNamedLike(Store &store, const QString &name)
{
    QList<std::pair<QString, QStringView>> found;
    if (!store.hasDataDir())
        return found;
    const QStringList files =
        QDir(store.dataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &file : files) {
        for (const QStringView suffix : ProjectSuffixes) {
            if (sameName(file, projectFileName(name, suffix)))
                found.append({file, suffix});
        }
    }
    return found;
}

bool nameIsTaken(Store &store, const QString &name)
{
    const ProjectTable &table = store.table;
    if (table.projects) {
        for (const ProjectRecord &record : *table.projects) {
            if (!record.isDeleted() && sameName(record.nameString(), name))
                return true;
        }
    }
    for (const auto &[file, suffix] : filesNamedLike(store, name)) {
        if (!isLeftoverOfANewProject(store, file, suffix))
            return true;
    }
    return false;
}

void removeLeftoversOfANewProject(Store &store, const QString &name)
{
    for (const auto &[file, suffix] : filesNamedLike(store, name)) {
        if (isLeftoverOfANewProject(store, file, suffix))
            QFile::remove(store.dataDir + QLatin1Char('/') + file);
    }
}

// The three files of a new project, all or none.
bool createProjectFiles(Store &store, const QString &name)
{
    const QString list = projectFilePath(store, name, ListSuffix);
    const QString archive = projectFilePath(store, name, ArchiveSuffix);
    const QString history = projectFilePath(store, name, HistorySuffix);
    if (!createNewFile(list, listFileBytes({BacklogMarker})))
        return false;
    if (!createNewFile(archive, listFileBytes({}))) {
        QFile::remove(list);
        return false;
    }
    if (!createNewFile(history, listFileBytes({}))) {
        QFile::remove(list);
        QFile::remove(archive);
        return false;
    }
    return true;
}

std::optional<std::pair<dev_t, ino_t>> fileIdentity(const QString &path)
{
    struct stat status { };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::make_pair(status.st_dev, status.st_ino);
}

// The files of record `index` that no other record uses: a crafted "proj.dat"
// may hold two records of one name, or one whose list is another's history.
// Compared by what the file system holds, so a folder that ignores case is
// taken into account too.
QStringList filesOnlyRecordUses(Store &store, size_t index)
{
    const std::vector<ProjectRecord> &records = *store.table.projects;
    QStringList own;
    for (const QStringView suffix : ProjectSuffixes) {
        const QString path = projectFilePath(store, records[index].nameString(), suffix);
        const auto identity = fileIdentity(path);
        if (!identity)
            continue;
        bool shared = false;
        for (size_t other = 0; other < records.size() && !shared; ++other) {
            if (other == index || records[other].isDeleted())
                continue;
            for (const QStringView otherSuffix : ProjectSuffixes) {
                if (fileIdentity(projectFilePath(store, records[other].nameString(),
                                                 otherSuffix)) == identity)
                    shared = true;
            }
        }
        if (!shared)
            own.append(path);
    }
    return own;
}

// Opens "proj.dat" for a change written in place; false when it is not there
// as a regular file of its own.
bool openTableInPlace(const Store &store, QFile &file)
{
    file.setFileName(dataFilePath(store.dataDir, ProjectTableFileName));
    return openRegularFile(file,
                           QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly,
                           FinalLink::Refuse) == FileProblem::None;
}

// Writes bytes over what the file holds at `at` and syncs them. A write that
// got only part of it out is undone (`old` written back), so that the file
// holds the table as it was until the table is saved as usual.
bool overwriteInPlace(QFile &file, qint64 at, const QByteArray &bytes, const QByteArray &old)
{
    if (file.seek(at) && writeAll(file, bytes) && syncFileData(file.handle()))
        return true;
    if (file.seek(at) && writeAll(file, old))
        syncFileData(file.handle());
    return false;
}

}  // namespace

std::optional<std::vector<ProjectRecord>> readProjectTableFile(const QString &path)
{
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None)
        return std::nullopt;
    const std::optional<QByteArray> bytes = readRest(file);
    if (!bytes || bytes->size() % ProjectRecordSize != 0)
        return std::nullopt;
    return recordsFromBytes(*bytes);
}

// The items a list file holds (its lines less the marker); -1 when it cannot be read.
int itemsOfListFile(const Store &store, const QString &name)
{
    QFile file(projectFilePath(store, name, ListSuffix));
    if (openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None)
        return -1;
    const std::optional<QByteArray> bytes = readRest(file);
    if (!bytes)
        return -1;
    QString text(bytes->size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes->at(2 * i)) | uchar(bytes->at(2 * i + 1)) << 8));
    const SplitText split = splitListText(text);
    const bool marker =
        std::find(split.lines.begin(), split.lines.end(), BacklogMarker) != split.lines.end();
    return int(split.lines.size()) - (marker ? 1 : 0);
}

// A list and the table travel apart between machines, so a merged open count
// that the two sides disagree on is counted afresh from the list: the held
// list's count for its project (written back with it), the file's for any other.
void recountWhereCountsDiffer(Store &store, std::vector<ProjectRecord> &merged,
                              const std::vector<ProjectRecord> &ours,
                              const std::vector<ProjectRecord> &theirs)
{
    QHash<QString, int32_t> theirCounts, ourCounts;
    for (const ProjectRecord &record : theirs)
        theirCounts.insert(projectKey(record.nameString()), record.openCount);
    for (const ProjectRecord &record : ours) {
        if (!record.isDeleted())
            ourCounts.insert(projectKey(record.nameString()), record.openCount);
    }
    const ListText &held = store.list;
    for (ProjectRecord &record : merged) {
        const QString key = projectKey(record.nameString());
        if (theirCounts.contains(key) && ourCounts.contains(key) &&
            theirCounts.value(key) == ourCounts.value(key))
            continue;
        if (held.listText && held.textKind == ListKindList && held.textKey == key) {
            record.openCount = held.listItemCount;
            continue;
        }
        const int items = itemsOfListFile(store, record.nameString());
        if (items >= 0)
            record.openCount = items;
    }
}

bool takeInTableFileChange(Store &store, bool forSave)
{
    ProjectTable &table = store.table;
    if (!table.projects || !table.base || !store.hasDataDir())
        return false;
    const QString path = tablePath(store);
    const FileIdentity identity = fileIdentityAt(path);
    // Unmoved; or gone, and the next save puts it back.
    if (identity == table.baseIdentity || identity.size < 0)
        return false;
    const std::optional<std::vector<ProjectRecord>> theirs = readProjectTableFile(path);
    if (!theirs)
        return false;
    if (bytesOfTable(*theirs) == bytesOfTable(*table.base)) {
        table.baseIdentity = identity;
        return false;
    }
    if (tracing())
        writeLog("proj.dat changed: taken in");
    std::vector<ProjectRecord> merged =
        mergeTables(*table.base, *table.projects, *theirs, table.resetSinceBase);
    const bool changedHere = table.projectsDirty != 0;
    recountWhereCountsDiffer(store, merged, *table.projects, *theirs);
    const bool differs =
        forSave ? bytesOfTable(merged) != bytesOfTable(*theirs) : countsDiffer(merged, *theirs);
    holdTable(store, std::move(merged));
    table.base = *theirs;
    table.baseIdentity = identity;
    table.resetSinceBase = false;
    table.projectsDirty = changedHere && differs ? 1 : 0;
    return true;
}

int getProjectData(Store &store, ProjectRows *rows)
{
    if (tracing())
        writeLog("getProjectData");
    ProjectTable &table = store.table;
    return guarded(
        "getProjectData",
        [&] {
            bool keepHeldTable = false;
            if (table.projects && table.projectsDirty) {
                forgetListsOfRemovedProjects(store);
                saveProjectData(store);
                // A table that could not be saved is kept, so nothing of it is lost; it
                // is shown as the reload would have shown it, and saved again later.
                keepHeldTable = table.projectsDirty != 0;
            }
            table.projectListScrolls = 0;
            if (keepHeldTable) {
                dropDeletedRecords(store);
            } else {
                table.projects.reset();
                table.projectCount = 0;
                loadTable(store);
            }
            if (rows)
                fillRows(store, *rows);
            return table.projectCount;
        },
        [&] { return table.projectCount; });
}

void saveProjectData(Store &store)
{
    ProjectTable &table = store.table;
    if (!table.projects || !table.projectsDirty)
        return;
    if (tracing())
        writeLog("saveProjectData");
    guarded("saveProjectData", [&] {
        if (!store.hasDataDir())
            return;
        // What another machine wrote into the file since it was read is
        // merged in first: the table is never saved over it.
        takeInTableFileChange(store, true);
        if (!table.projectsDirty)
            return;
        const QByteArray bytes = bytesOfTable(*table.projects);
        const QString path = dataFilePath(store.dataDir, ProjectTableFileName);
        if (!mayReplaceProjectFile(path)) {
            // The user was told at the start when the file was unreadable then.
            noteTableSaveResult(store, false, store.trouble.unreadableTable == FileProblem::None);
            return;
        }
        const bool saved = saveFileAtomically(path, bytes);
        if (saved) {
            table.projectsDirty = 0;
            noteTableBase(store, *table.projects);
        }
        noteTableSaveResult(store, saved, true);
    });
}

ProjectNameProblem checkNewProjectName(Store &store, const QString &name)
{
    const QString cut = cutProjectName(name);
    if (cut.isEmpty())
        return ProjectNameProblem::Empty;
    if (holdsInvalidCharacter(cut))
        return ProjectNameProblem::InvalidCharacter;
    if (holdsInvisibleCharacter(cut))
        return ProjectNameProblem::InvisibleCharacter;
    if (cut == u"." || cut == u"..")
        return ProjectNameProblem::Reserved;
    if (cut.endsWith(u'.') || cut.endsWith(u' '))
        return ProjectNameProblem::BadEnding;
    if (cut.startsWith(u' '))
        return ProjectNameProblem::LeadingBlank;
    if (isReservedDeviceName(deviceStem(cut)) || isLanguageFileName(cut + QStringLiteral(".txt")))
        return ProjectNameProblem::Reserved;
    if (nameIsTaken(store, cut))
        return ProjectNameProblem::AlreadyExists;
    return ProjectNameProblem::None;
}

int createNewProject(Store &store, const QString &name)
{
    if (name.isEmpty())
        return 0;
    if (tracing())
        writeLog("createNewProject: " + logText(name));
    if (checkNewProjectName(store, name) != ProjectNameProblem::None)
        return 0;
    const QString cut = cutProjectName(name);
    removeLeftoversOfANewProject(store, cut);
    if (!createProjectFiles(store, cut))
        return 0;
    // Its creation is recorded before its record, so that a machine the
    // table reaches first waits for its files; a project is never made
    // without it.
    if (!noteProjectEvent(store, ProjectEvent::Created, cut)) {
        for (const QStringView suffix : {ListSuffix, ArchiveSuffix, HistorySuffix})
            QFile::remove(projectFilePath(store, cut, suffix));
        return 0;
    }

    ProjectTable &table = store.table;
    if (!table.projects)
        table.projects.emplace();
    ProjectRecord record;
    record.setName(cut);
    table.projects->push_back(record);
    table.projectCount = int(table.projects->size());
    table.projectsDirty = 1;
    // At once, so that files on disk always have their record there too.
    saveProjectData(store);
    return 1;
}

void removeProject(Store &store, ProjectRows *rows, int index)
{
    if (tracing())
        writeLog("removeProject");
    ProjectTable &table = store.table;
    // A list let go with "Done" may still be on its way to its file: it lands
    // before the files go, not after, where it would outlive its project.
    finishListWrites(store);
    guarded("removeProject", [&] {
        const auto record = uint32_t(index);
        if (!table.projects || record >= uint32_t(table.projectCount) ||
            record >= table.projects->size())
            return;
        const QStringList files = filesOnlyRecordUses(store, record);
        ProjectRecord &deleted = (*table.projects)[record];
        const ProjectRecord kept = deleted;
        // The deletion is recorded first, so that a machine its files'
        // deletion reaches before the table lets the record go instead of
        // waiting for them; withdrawn when the table cannot be saved.
        qint64 eventsBefore = -1;
        table.projectsDirty = 1;
        if (!noteProjectEvent(store, ProjectEvent::Deleted, kept.nameString(), &eventsBefore)) {
            store.trouble.tableSaveFailureToTell = !store.trouble.tableSaveFailing;
            store.trouble.tableSaveFailing = true;
            return;
        }
        deleted.name[0] = 0;
        // The table is saved before the files go, so a record on disk never
        // outlives its files. A table that could not be saved still holds the
        // record: the project stays, files and all (the failure is noted to tell).
        const QString key = projectKey(kept.nameString());
        saveProjectData(store);
        if (table.projectsDirty) {
            withdrawProjectEvent(store, eventsBefore);
            // The merge with another machine's table may have dropped the
            // deleted record: the project is put back all the same.
            if (record < table.projects->size() && (*table.projects)[record].isDeleted())
                (*table.projects)[record] = kept;
            else if (store.projectIndexOf(key) == NoProject)
                table.projects->push_back(kept);
            table.projectCount = int(table.projects->size());
            if (rows)
                fillRows(store, *rows);
            return;
        }
        if (store.projectIndexOf(key) != NoProject) {
            // Another machine went on counting in it meanwhile: its changed
            // files come back with it, so none goes to the trash, and it
            // lives on.
            noteProjectEvent(store, ProjectEvent::Created, kept.nameString());
            getProjectData(store, rows);
            return;
        }
        forgetListsOfRemovedProjects(store);
        getProjectData(store, rows);
        for (const QString &path : files)
            discardProjectFile(store, path);
    });
}

void checkDailyStatistics(Store &store, Settings &settings)
{
    const QDate today = localNow().date();
    if (today.day() == settings.currDay)
        return;
    if (tracing())
        writeLog(QString::asprintf("checkDailyStatistics: %02d.%02d, last: %d", today.day(),
                                   today.month(), settings.currDay)
                     .toLatin1());
    if (store.table.projects) {
        for (ProjectRecord &record : *store.table.projects)
            record.completedToday = 0;
    }
    store.table.projectsDirty = 1;
    store.table.resetSinceBase = true;
    // Held even where the store cannot take it, so the reset runs once a day.
    settings.currDay = today.day();
    writeCurrDay(settings, today.day());
}

bool saveTableChangeInPlace(Store &store)
{
    ProjectTable &table = store.table;
    if (!table.projects || !table.projectsDirty || !store.hasDataDir())
        return false;
    takeInTableFileChange(store, true);
    if (!table.projectsDirty) {
        noteTableSaveResult(store, true, true);
        return true;
    }
    const QByteArray bytes = bytesOfTable(*table.projects);
    // The unit a disk writes whole: a change inside one is never half made.
    constexpr qsizetype Sector = 512;
    QFile file;
    if (!openTableInPlace(store, file) || file.size() != bytes.size())
        return false;
    const QByteArray onDisk = file.readAll();
    if (onDisk.size() != bytes.size())
        return false;
    qsizetype first = 0;
    while (first < bytes.size() && bytes[first] == onDisk[first])
        ++first;
    if (first == bytes.size()) {
        // Nothing differs; the sync makes sure what the file holds is on disk.
        if (!syncFileData(file.handle()))
            return false;
        table.projectsDirty = 0;
        noteTableBase(store, *table.projects);
        noteTableSaveResult(store, true, true);
        return true;
    }
    qsizetype last = bytes.size() - 1;
    while (bytes[last] == onDisk[last])
        --last;
    if (first / Sector != last / Sector)
        return false;
    const qsizetype length = last - first + 1;
    if (!overwriteInPlace(file, first, bytes.mid(first, length), onDisk.mid(first, length)))
        return false;
    table.projectsDirty = 0;
    noteTableBase(store, *table.projects);
    noteTableSaveResult(store, true, true);
    return true;
}

bool saveOpenCountInPlace(Store &store, int project, int32_t oldOpenCount)
{
    ProjectTable &table = store.table;
    const ProjectRecord *record = store.projectRecord(project);
    if (!record || !store.hasDataDir())
        return false;
    // A file another program changed since it was read is merged by the
    // whole save, never written over in part.
    if (!table.base || fileIdentityAt(tablePath(store)) != table.baseIdentity)
        return false;
    constexpr qint64 OpenCountOffset = 80;
    const qint64 at = qint64(project) * ProjectRecordSize;
    QFile file;
    if (!openTableInPlace(store, file) ||
        file.size() != qint64(table.projectCount) * ProjectRecordSize || !file.seek(at))
        return false;
    const QByteArray onDisk = file.read(ProjectRecordSize);
    ProjectRecord expected = *record;
    expected.openCount = oldOpenCount;
    QByteArray expectedBytes;
    appendRecordBytes(expectedBytes, expected);
    if (onDisk != expectedBytes)
        return false;
    QByteArray count;
    appendRecordBytes(count, *record);
    count = count.mid(OpenCountOffset, 4);
    if (!overwriteInPlace(file, at + OpenCountOffset, count, onDisk.mid(OpenCountOffset, 4)))
        return false;
    table.projectsDirty = 0;
    // The file is its base with this count changed.
    const QString key = projectKey(record->nameString());
    for (ProjectRecord &based : *table.base) {
        if (projectKey(based.nameString()) == key)
            based.openCount = record->openCount;
    }
    table.baseIdentity = fileIdentityAt(tablePath(store));
    return true;
}
