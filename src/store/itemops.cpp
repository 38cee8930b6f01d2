#include "store/itemops.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "store/listtext.h"
#include "store/projectfiles.h"
#include "store/store.h"

#include <cstdio>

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
        appendListLine(store, openItemText(item));
        store.list.listDirty = 1;
        if (ProjectRecord *record = store.projectRecord(project)) {
            raiseCounter(record->openCount);
            store.list.listItemCount = record->openCount;
            store.table.projectsDirty = 1;
        }
    });
}

void removeString(Store &store, int line, int project, int moveToEnd)
{
    if (tracing())
        writeLog(QByteArrayLiteral("removeString"));
    guarded("removeString", [&] {
        const std::optional<ListLine> found = lineToActOn(store, line);
        if (!found || found->isEmpty() || found->front() == DoneMark ||
            (!moveToEnd && isMarkerLine(store, line)))
            return;
        // Taken before the line is marked: the history shows the line as a copy
        // of it reads (cut to 259 units), the end of the list gets the whole item.
        const QString item = found->copy(ListItemMaxUnits);
        const QString whole = moveToEnd ? found->copy() : QString();
        if (found->front() == ReviewMark)
            replaceLineStart(store, line, DoneMark);
        else
            insertAtLineStart(store, line, DoneMark);
        historyItem(store, project, moveToEnd ? HistoryMovedToEnd : HistoryCompleted, item);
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

void archiveListItem(Store &store, int line, int project)
{
    const std::optional<ListLine> found = lineToActOn(store, line);
    if (found && !found->isEmpty() && found->front() != DoneMark && !isMarkerLine(store, line)) {
        const QString item = found->copy(ListItemMaxUnits);
        archiveItem(store, project, found->copy());
        historyItem(store, project, HistoryArchived, item);
        removeString(store, line, project, 0);
    }
    // With no text held there is nothing to write back, so nothing is marked.
    if (listTextHeld(store))
        store.list.listDirty = 1;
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
    return guarded(
        "historyItem",
        [&] {
            const QString path = projectFilePath(store, project, HistorySuffix);
            if (path.isEmpty())
                return 0;
            const QString line = historyStamp()
                                     .append(historyMark(kind))
                                     .append(QLatin1Char(' '))
                                     .append(withoutReviewMark(item))
                                     .append(LineBreak);
            return appendUtf16Line(path, utf16LeBytes(line), AppendOpen::CreateIfMissing, true) ? 1
                                                                                                : 0;
        },
        [] { return 0; });
}
