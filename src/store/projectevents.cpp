/*
 * Keeps an append-only log of projects created and deleted, and works out from it the latest event
 * of each project. The result is cached in the store's table with the file's identity, and
 * readLives() rebuilds it when that identity has moved. Appending, withdrawing and merging
 * therefore each end with readLives(), so the cache follows what was just written. Time stamps are
 * compared as text, which gives the order in time because they share one format.
 */
#include "store/projectevents.h"

#include "core/clock.h"
#include "core/datapaths.h"
#include "core/fileio.h"
#include "store/linemerge.h"
#include "store/listwriter.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

namespace {

constexpr QStringView CreatedWord = u"created";
constexpr QStringView DeletedWord = u"deleted";

QString eventsPath(const Store &store)
{
    return dataFilePath(store.dataDir, ProjectEventsFileName);
}

// The file's text, decoded as the list files are: UTF-16LE after its mark or
// where zero bytes show it, else 8-bit text; nullopt when it cannot be read.
std::optional<QString> eventsText(const QString &path)
{
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly, FinalLink::Refuse) != FileProblem::None)
        return std::nullopt;
    const std::optional<QByteArray> bytes = readRest(file);
    if (!bytes)
        return std::nullopt;
    return textOfLineFileBytes(*bytes);
}

// The views point into the decoded text of the file, which must outlive the event.
struct Event {
    QStringView time;
    bool deleted = false;
    QStringView name;
};

// A line of the file; nullopt for one this program does not know (a later
// version's), which is kept in a merge but decides nothing.
std::optional<Event> parsed(QStringView line)
{
    const qsizetype first = line.indexOf(u' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(u' ', first + 1);
    // The name is all that follows the second space, so it may hold spaces itself; a line without
    // a name is refused.
    if (second < 0 || second + 1 >= line.size())
        return std::nullopt;
    const QStringView word = line.sliced(first + 1, second - first - 1);
    if (word != CreatedWord && word != DeletedWord)
        return std::nullopt;
    const QStringView time = line.first(first);
    if (!QDateTime::fromString(time.toString(), Qt::ISODateWithMs).isValid())
        return std::nullopt;
    return Event {time, word == DeletedWord, line.sliced(second + 1)};
}

// Reads the file again when it moved since it was last read.
void readLives(Store &store)
{
    ProjectTable &table = store.table;
    const QString path = eventsPath(store);
    const FileIdentity identity = fileIdentityAt(path);
    if (identity == table.eventsIdentity)
        return;
    // Noted before the file is read, so a change made during the reading shows as a new identity
    // at the next call.
    table.eventsIdentity = identity;
    table.lives.clear();
    const std::optional<QString> text = identity.size < 0 ? std::nullopt : eventsText(path);
    if (!text)
        return;
    const SplitText split = splitListText(*text);
    for (const QStringView line : split.lines) {
        const std::optional<Event> event = parsed(line);
        if (!event)
            continue;
        const QString key = projectKey(event->name.toString());
        ProjectLife &life = table.lives[key];
        // The later stamp decides; of two at one moment, the deletion.
        const int order = life.time.isEmpty() ? 1 : event->time.compare(life.time);
        // A project's first event has no time to be measured against and is taken as it is. A
        // deletion wins a tie whether it comes before or after the creation, so the result does
        // not depend on the order of the lines.
        if (order > 0 || (order == 0 && event->deleted)) {
            life.deleted = event->deleted;
            life.name = event->name.toString();
            life.time = event->time.toString();
        }
    }
}

QByteArray fileBytesOf(const QStringList &lines)
{
    QString text(QChar(0xFEFF));
    for (const QString &line : lines)
        text.append(line).append(u"\r\n");
    return utf16LeBytes(text);
}

}  // namespace

bool noteProjectEvent(Store &store, ProjectEvent event, const QString &name, qint64 *sizeBefore)
{
    if (!store.hasDataDir() || name.isEmpty())
        return false;
    // Brings the lives and the size up to date first: the stamp below is measured against the one,
    // and a later withdrawal cuts back to the other.
    readLives(store);
    if (sizeBefore)
        *sizeBefore = store.table.eventsIdentity.size;
    QDateTime stamp = localNow().toUTC();
    for (const auto &[key, life] : store.table.lives) {
        const QDateTime then = QDateTime::fromString(life.time, Qt::ISODateWithMs);
        // Going through all the lives leaves the stamp later than each of them: with the clock at
        // 10:00:00.000 and a life at 10:00:00.500 it becomes 10:00:00.501.
        if (then.isValid() && then >= stamp)
            stamp = then.addMSecs(1);
    }
    QString line = stamp.toString(Qt::ISODateWithMs);
    line.append(u' ')
        .append(event == ProjectEvent::Deleted ? DeletedWord : CreatedWord)
        .append(u' ')
        .append(name);
    const bool written =
        appendUtf16Line(eventsPath(store), utf16LeBytes(line + QStringLiteral("\r\n")),
                        AppendOpen::CreateIfMissing, true);
    readLives(store);
    return written;
}

void withdrawProjectEvent(Store &store, qint64 sizeBefore)
{
    if (!store.hasDataDir())
        return;
    const QString path = eventsPath(store);
    if (sizeBefore < 0) {
        QFile::remove(path);
    } else {
        QFile file(path);
        // The file is only ever shortened here: one that is already at or below the old size is
        // left alone, since a resize would pad it.
        if (openRegularFile(file, QIODevice::ReadWrite, FinalLink::Refuse) == FileProblem::None &&
            file.size() > sizeBefore && file.resize(sizeBefore))
            syncFileData(file.handle());
    }
    readLives(store);
}

const std::map<QString, ProjectLife> &projectLives(Store &store)
{
    if (store.hasDataDir())
        readLives(store);
    return store.table.lives;
}

bool mergeProjectEventsCopy(Store &store, const QString &copyPath)
{
    // A copy that cannot be read ends the merge before anything is written, and the false result
    // tells the caller that its lines were not taken in.
    const std::optional<QString> copyText = eventsText(copyPath);
    if (!copyText)
        return false;
    const QString path = eventsPath(store);
    const std::optional<QString> text = eventsText(path);
    const SplitText file = splitListText(text.value_or(QString()));
    const SplitText copy = splitListText(*copyText);
    QStringList lines;
    for (const SplitText *side : {&file, &copy}) {
        for (const QStringView line : side->lines) {
            if (!line.isEmpty())
                lines.append(line.toString());
        }
    }
    // The stamps lead each line, so the order of the text is the order in time.
    std::sort(lines.begin(), lines.end());
    // Removes only neighbouring duplicates, so it depends on the sort before it.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    QStringList before;
    for (const QStringView line : file.lines)
        before.append(line.toString());
    // Compared with the file's lines as they stand, so a file whose lines are out of order or
    // repeated is written anew, while one that already equals the union is not touched and keeps
    // its identity.
    if (text && before == lines)
        return true;
    const bool saved = saveFileAtomically(path, fileBytesOf(lines));
    readLives(store);
    return saved;
}
