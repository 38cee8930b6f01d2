#include "store/itemops.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "core/textcut.h"
#include "store/heldlines.h"
#include "store/listtext.h"
#include "store/projectfiles.h"
#include "store/store.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <initializer_list>

namespace {

constexpr QStringView LineBreak = u"\r\n";

QStringView withoutReviewMark(const QString &item)
{
    QStringView text(item);
    return text.startsWith(ReviewMark) ? text.sliced(1) : text;
}

// The marker line divides the list and is no item of it: only moving it to the
// end (the page model's pass rules) acts on it, never completing or archiving.
bool isMarkerLine(Store &store, int line)
{
    return store.list.textKind == ListKindList && line == store.list.markerLine;
}

// The line an operation acts on, read once in place. With no text held
// there is no line, and the read fails as the copy by getListItem does (which
// writes its exception note).
std::optional<ListLine> lineToActOn(Store &store, int line)
{
    if (!listTextHeld(store)) {
        getListItem(store, line);
        return std::nullopt;
    }
    return listLine(store, line);
}

QChar historyMark(int kind)
{
    switch (kind) {
    case HistoryMovedToEnd:
        return QChar(0x00BB);
    case HistoryArchived:
        return QLatin1Char('a');
    case HistoryUndone:
        return QChar(0x00AB);
    case HistoryEdited:
        return QLatin1Char('e');
    default:
        return QLatin1Char('x');
    }
}

QString historyStamp()
{
    const QDateTime now = localNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d.%02d,%02d:%02d - ", now.date().day(),
                  now.date().month(), now.time().hour(), now.time().minute());
    return QString::fromLatin1(stamp);
}

QString historyLine(const QString &stamp, int kind, const QString &item)
{
    return QString(stamp)
        .append(historyMark(kind))
        .append(QLatin1Char(' '))
        .append(withoutReviewMark(item))
        .append(LineBreak);
}

// The history lines of one action, one for each kind, in one append: they are
// all in the file, or none is.
bool appendHistoryLines(Store &store, int project, std::initializer_list<int> kinds,
                        const QString &item)
{
    return guarded(
        "historyItem",
        [&] {
            const QString path = projectFilePath(store, project, HistorySuffix);
            if (path.isEmpty())
                return false;
            const QString stamp = historyStamp();
            QString lines;
            for (const int kind : kinds)
                lines += historyLine(stamp, kind, item);
            return appendUtf16Line(path, utf16LeBytes(lines), AppendOpen::CreateIfMissing, true);
        },
        [] { return false; });
}

// Puts a file back to the `end` it had (-1: it did not exist), synced.
bool cutBackTo(const QString &path, qint64 end)
{
    if (path.isEmpty())
        return true;
    if (end < 0)
        return !QFileInfo::exists(path) || QFile::remove(path);
    QFile file(path);
    if (openRegularFile(file, QIODevice::WriteOnly | QIODevice::ExistingOnly, FinalLink::Refuse) !=
        FileProblem::None)
        return false;
    const qint64 size = file.size();
    if (size == end)
        return true;
    return size > end && file.resize(end) && syncFileData(file.handle());
}

// Marks the open item on `line` done (a review mark gives way to the done
// mark), enters it again at the end with moveToEnd, and counts the completion.
void strikeLine(Store &store, int line, int project, int moveToEnd)
{
    guarded("removeString", [&] {
        const std::optional<ListLine> found = lineToActOn(store, line);
        if (!found || found->isEmpty())
            return;
        // Taken before the line is marked: the end of the list gets the whole item.
        const QString whole = moveToEnd ? found->copy() : QString();
        if (found->front() == ReviewMark)
            replaceLineStart(store, line, DoneMark);
        else
            insertAtLineStart(store, line, DoneMark);
        if (moveToEnd)
            addStringToEnd(store, project, withoutReviewMark(whole).toString());
        if (ProjectRecord *record = store.projectRecord(project)) {
            lowerCounter(record->openCount);
            raiseCounter(record->completedTotal);
            raiseCounter(record->completedToday);
            store.table.projectsDirty = 1;
        }
        store.list.listDirty = 1;
    });
}

// The done and review marks a line's own units begin with.
qsizetype leadingMarks(QStringView units)
{
    qsizetype marks = 0;
    while (marks < units.size() && (units[marks] == DoneMark || units[marks] == ReviewMark))
        ++marks;
    return marks;
}

bool isOpenItem(const std::optional<ListLine> &found)
{
    return found && !found->isEmpty() && found->front() != DoneMark;
}

}  // namespace

QString openItemText(const QString &item)
{
    return item.startsWith(DoneMark) ? QLatin1Char(' ') + item : item;
}

void addStringToEnd(Store &store, int project, const QString &item)
{
    if (item.isEmpty())
        return;
    if (tracing())
        writeLog(QByteArrayLiteral("addStringToEnd"));
    guarded("addStringToEnd", [&] {
        if (!listTextHeld(store))
            throw NoTextHeld {};
        // Text of several lines (pasted into the entry dialog) is as many
        // items, each counted; a line break kept inside one would make lines
        // in the file that the counters never saw.
        static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|\\r|\\n"));
        for (const QString &line : item.split(lineBreaks, Qt::SkipEmptyParts)) {
            appendListLine(store, openItemText(line));
            store.list.listDirty = 1;
            if (ProjectRecord *record = store.projectRecord(project)) {
                raiseCounter(record->openCount);
                store.list.listItemCount = record->openCount;
                store.table.projectsDirty = 1;
            }
        }
    });
}

ItemChange removeString(Store &store, int line, int project, int moveToEnd)
{
    if (tracing())
        writeLog(QByteArrayLiteral("removeString"));
    const std::optional<ListLine> found = guarded(
        "removeString", [&] { return lineToActOn(store, line); },
        [] { return std::optional<ListLine>(); });
    const bool marker = isOpenItem(found) && isMarkerLine(store, line);
    if (!isOpenItem(found) || (!moveToEnd && marker))
        return ItemChange::NoItem;
    // The history shows the line as a copy of it reads (cut to 259 units). The
    // marker is no item, and it moves even when its history line is not written.
    const QString item = found->copy(ListItemMaxUnits);
    if (historyItem(store, project, moveToEnd ? HistoryMovedToEnd : HistoryCompleted, item) != 1 &&
        !marker)
        return ItemChange::HistoryNotWritten;
    strikeLine(store, line, project, moveToEnd);
    return ItemChange::Made;
}

ItemChange archiveListItem(Store &store, int line, int project)
{
    ItemChange change = ItemChange::NoItem;
    const std::optional<ListLine> found = lineToActOn(store, line);
    if (isOpenItem(found) && !isMarkerLine(store, line)) {
        const QString item = found->copy(ListItemMaxUnits);
        const QString archivePath = projectFilePath(store, project, ArchiveSuffix);
        const qint64 archiveEnd = fileEnd(archivePath);
        if (archiveItem(store, project, found->copy()) != 1) {
            change = ItemChange::ArchiveNotWritten;
        } else if (historyOfArchive(store, project, item)) {
            change = ItemChange::Made;
        } else if (cutBackTo(archivePath, archiveEnd)) {
            change = ItemChange::HistoryNotWritten;
        } else {
            // The archive keeps the item: struck, it is there and only there.
            change = ItemChange::MadeWithoutHistory;
            writeLog("* Archive: the history lines could not be written, the archive line not "
                     "taken back: " +
                     logText(item));
        }
        if (itemChanged(change)) {
            if (tracing())
                writeLog(QByteArrayLiteral("removeString"));
            strikeLine(store, line, project, 0);
        }
    }
    // With no text held there is nothing to write back, so nothing is marked.
    if (listTextHeld(store))
        store.list.listDirty = 1;
    return change;
}

int archiveItem(Store &store, int project, const QString &item)
{
    if (tracing())
        writeLog(QByteArrayLiteral("archiveItem"));
    return guarded(
        "archiveItem",
        [&] {
            const QString path = projectFilePath(store, project, ArchiveSuffix);
            if (path.isEmpty())
                return 0;
            const QString line = withoutReviewMark(item).toString().append(LineBreak);
            return appendUtf16Line(path, utf16LeBytes(line), AppendOpen::ExistingOnly, true) ? 1
                                                                                             : 0;
        },
        [] { return 0; });
}

int historyItem(Store &store, int project, int kind, const QString &item)
{
    return appendHistoryLines(store, project, {kind}, item) ? 1 : 0;
}

bool historyOfArchive(Store &store, int project, const QString &item)
{
    return appendHistoryLines(store, project, {HistoryArchived, HistoryCompleted}, item);
}

std::optional<QString> editableItemText(Store &store, int line)
{
    const std::optional<ListLine> found = guarded(
        "editableItemText", [&] { return lineToActOn(store, line); },
        [] { return std::optional<ListLine>(); });
    if (!found || found->isEmpty() || isMarkerLine(store, line))
        return std::nullopt;
    const QStringView units = heldLineUnits(store, heldLinePlace(store, line));
    return units.sliced(leadingMarks(units)).toString();
}

QString editedUnits(QStringView units, const QString &text)
{
    QString plain = text;
    plain.remove(QChar(0));
    for (QChar &c : plain) {
        if (c == u'\r' || c == u'\n')
            c = QLatin1Char(' ');
    }
    const QStringView marks = units.first(leadingMarks(units));
    // With no mark of its own in front, a text that begins with the done mark
    // would read as done, and one that is the marker as the marker.
    if (marks.isEmpty() && plain == BacklogMarker)
        plain.prepend(QLatin1Char(' '));
    return marks.isEmpty() ? openItemText(plain) : marks.toString() + plain;
}

QString editHistoryText(QStringView before, QStringView after)
{
    return before.sliced(leadingMarks(before)).toString() + QStringLiteral(" \u2192 ") +
        after.sliced(leadingMarks(after)).toString();
}

ItemChange editItem(Store &store, int line, int project, const QString &text)
{
    if (tracing())
        writeLog(QByteArrayLiteral("editItem"));
    if (text.trimmed().isEmpty() || !editableItemText(store, line))
        return ItemChange::NoItem;
    const int place = heldLinePlace(store, line);
    const QString before = heldLineUnits(store, place).toString();
    const QString after = editedUnits(before, text);
    if (after == before)
        return ItemChange::NoItem;
    if (historyItem(store, project, HistoryEdited,
                    cutToUnits(editHistoryText(before, after), ListItemMaxUnits)) != 1)
        return ItemChange::HistoryNotWritten;
    guarded("editItem", [&] {
        replaceHeldLineUnits(store, place, after);
        store.list.listDirty = 1;
    });
    return ItemChange::Made;
}

qint64 fileEnd(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.size() : -1;
}

LineFileEnds lineFileEnds(Store &store, int project)
{
    return {fileEnd(projectFilePath(store, project, HistorySuffix)),
            fileEnd(projectFilePath(store, project, ArchiveSuffix))};
}

bool takeBackLinesSince(Store &store, int project, const LineFileEnds &ends)
{
    const bool history = cutBackTo(projectFilePath(store, project, HistorySuffix), ends.history);
    const bool archive = cutBackTo(projectFilePath(store, project, ArchiveSuffix), ends.archive);
    return history && archive;
}
