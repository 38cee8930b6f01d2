#include "store/undosteps.h"

#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "core/textcut.h"
#include "store/heldlines.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/projectfiles.h"
#include "store/store.h"

#include <QFile>

#include <algorithm>
#include <climits>

namespace {

// Steps kept at most; the oldest go first.
constexpr size_t MaxSteps = 10000;

UndoCounters countersNow(Store &store, int project)
{
    UndoCounters counters;
    if (const ProjectRecord *record = store.projectRecord(project)) {
        counters.openCount = record->openCount;
        counters.completedTotal = record->completedTotal;
        counters.completedToday = record->completedToday;
    }
    counters.listItemCount = store.list.listItemCount;
    counters.pageActions = store.page.pageActions;
    return counters;
}

UndoCounters difference(const UndoCounters &after, const UndoCounters &before)
{
    return {after.openCount - before.openCount, after.completedTotal - before.completedTotal,
            after.completedToday - before.completedToday,
            after.listItemCount - before.listItemCount, after.pageActions - before.pageActions};
}

int clampedPageActions(long long value)
{
    return int(std::clamp<long long>(value, 0, INT_MAX));
}

// Adds the step's change (sign 1) or takes it off (sign -1). When a
// write-back since the step counted the list's lines afresh, or `countLines`
// asks for it, the list's count follows the lines shown, as the next such
// count will give it.
void applyCounters(Store &store, UndoStep &step, int sign, bool countLines)
{
    const int project = store.projectIndexOf(step.key);
    const UndoCounters &change = step.change;
    if (ProjectRecord *record = store.projectRecord(project)) {
        record->openCount += sign * change.openCount;
        record->completedTotal += sign * change.completedTotal;
        record->completedToday += sign * change.completedToday;
        store.table.projectsDirty = 1;
    }
    if (!countLines && step.recounts == store.list.recounts)
        store.list.listItemCount += sign * change.listItemCount;
    else
        store.list.listItemCount = std::max(listLineCount(store) - 2, 0);
    step.recounts = store.list.recounts;
    int &actions = store.page.pageActions;
    if (sign < 0) {
        step.pageActionsTaken = std::clamp(change.pageActions, 0, actions);
        actions -= step.pageActionsTaken;
    } else {
        actions = clampedPageActions((long long)actions + step.pageActionsTaken);
    }
}

qint64 archiveFileSize(Store &store, int project)
{
    return fileEnd(projectFilePath(store, project, ArchiveSuffix));
}

QByteArray fileBytes(const QString &path, qint64 from, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return {};
    return file.read(count);
}

// What the archive file gained since it was sizeBefore bytes long.
ArchiveAppend archiveAppendSince(Store &store, int project, qint64 sizeBefore)
{
    ArchiveAppend append;
    const qint64 sizeAfter = archiveFileSize(store, project);
    if (sizeBefore < 0 || sizeAfter <= sizeBefore)
        return append;
    append.bytes = fileBytes(projectFilePath(store, project, ArchiveSuffix), sizeBefore,
                             sizeAfter - sizeBefore);
    append.appended = append.bytes.size() == sizeAfter - sizeBefore;
    append.sizeBefore = sizeBefore;
    append.sizeAfter = sizeAfter;
    return append;
}

// Takes the archive line of `step` out again, in one atomic save of the file
// as it was before; a file that changed since keeps it, and the log says so.
void takeBackArchiveLine(Store &store, UndoStep &step)
{
    ArchiveAppend &append = step.archive;
    if (!append.appended)
        return;
    append.appended = false;
    append.takenBack = false;
    const QString path = projectFilePath(store, store.projectIndexOf(step.key), ArchiveSuffix);
    const bool unchanged =
        archiveFileSize(store, store.projectIndexOf(step.key)) == append.sizeAfter &&
        fileBytes(path, append.sizeBefore, append.sizeAfter - append.sizeBefore) == append.bytes;
    const QByteArray before = unchanged ? fileBytes(path, 0, append.sizeBefore) : QByteArray();
    if (!unchanged || before.size() != append.sizeBefore) {
        writeLog("* Undo: the archive file changed since, its last line is kept: " +
                 logText(step.historyText));
        return;
    }
    if (!saveFileAtomically(path, before)) {
        writeLog("* Undo: the archive file could not be written, its last line is kept: " +
                 logText(step.historyText));
        return;
    }
    append.takenBack = true;
}

// A step still fits the held text when its struck line carries the mark it
// left (`undone`: the mark it found) and its appended lines are where it left
// them, shown (or, undone, hidden).
bool stepFits(Store &store, const UndoStep &step, bool undone)
{
    if (step.line >= 0) {
        if (step.line >= heldPlaceCount(store))
            return false;
        if (step.action == UndoAction::Edit &&
            heldLineUnits(store, step.line) != (undone ? step.editedFrom : step.editedTo))
            return false;
        const LineMark expected = undone ? step.markBefore : step.markAfter;
        const LineMark mark = heldLineMark(store, step.line);
        if (mark.unit != expected.unit || mark.replacesFirst != expected.replacesFirst)
            return false;
        if (undone && heldLineHidden(store, step.line))
            return false;
    }
    for (size_t i = 0; i < step.appended.size(); ++i) {
        const int place = step.appended[i];
        if (place >= heldPlaceCount(store) || heldLineHidden(store, place) != undone ||
            heldLineUnits(store, place) != step.appendedUnits[i])
            return false;
    }
    return true;
}

void selectPlace(Store &store, int project, int place)
{
    ProjectRecord *record = store.projectRecord(project);
    const std::optional<int> line = place >= 0 ? heldLineIndex(store, place) : std::nullopt;
    if (!record || !line || record->currentLine == *line)
        return;
    record->currentLine = *line;
    store.table.projectsDirty = 1;
}

// The line to show after the step was taken back or done again.
void selectStep(Store &store, const UndoStep &step)
{
    selectPlace(store, store.projectIndexOf(step.key),
                step.line >= 0 ? step.line : step.selectionPlace);
}

bool undoStep(Store &store, UndoStep &step)
{
    if (step.action == UndoAction::Edit) {
        replaceHeldLineUnits(store, step.line, step.editedFrom);
        store.list.listDirty = 1;
        historyItem(store, store.projectIndexOf(step.key), HistoryUndone, step.historyText);
        selectStep(store, step);
        return true;
    }
    for (auto place = step.appended.rbegin(); place != step.appended.rend(); ++place)
        hideHeldLine(store, *place);
    if (step.line >= 0) {
        // A write-back that kept the text hid the struck line: it is shown again.
        step.shownFromHidden = heldLineHidden(store, step.line);
        showHeldLine(store, step.line);
        setHeldLineMark(store, step.line, step.markBefore);
    }
    applyCounters(store, step, -1, false);
    store.list.listDirty = 1;
    takeBackArchiveLine(store, step);
    historyItem(store, store.projectIndexOf(step.key), HistoryUndone, step.historyText);
    selectStep(store, step);
    return true;
}

// An archive redone: the archive line first (when the undo took it back),
// then the two history lines; when those cannot be written the archive line
// written here goes again and the item stays open. Should it not go, or
// should the undo have left the line in the archive, the item is struck as
// the archive holds it.
bool archiveAgain(Store &store, UndoStep &step, int project)
{
    const qint64 archiveBefore = archiveFileSize(store, project);
    if (step.archive.takenBack) {
        if (archiveItem(store, project, step.wholeText) != 1)
            return false;
        step.archive = archiveAppendSince(store, project, archiveBefore);
    }
    if (historyOfArchive(store, project, step.historyText))
        return true;
    const bool wroteArchiveLine = step.archive.appended && !step.archive.takenBack;
    if (!wroteArchiveLine)
        return true;
    takeBackArchiveLine(store, step);
    return !step.archive.takenBack;
}

// The history lines of the action as it wrote them, and its archive line
// again when the undo took that back. False when a line the item's place
// depends on could not be written: then nothing of it stands, and the step
// is not redone, so the item stays where it is.
bool writeAsTheActionDid(Store &store, UndoStep &step)
{
    const int project = store.projectIndexOf(step.key);
    switch (step.action) {
    case UndoAction::Completed:
    case UndoAction::RenameAndMove:
        return historyItem(store, project, HistoryCompleted, step.historyText) == 1;
    case UndoAction::MoveToEnd:
        // The item is entered again at the end whatever its history line does.
        historyItem(store, project, HistoryMovedToEnd, step.historyText);
        return true;
    case UndoAction::Archive:
        return archiveAgain(store, step, project);
    case UndoAction::Edit:
        return historyItem(store, project, HistoryEdited, step.historyText) == 1;
    case UndoAction::Add:
        break;
    }
    return true;
}

bool redoStep(Store &store, UndoStep &step)
{
    if (!writeAsTheActionDid(store, step))
        return false;
    if (step.action == UndoAction::Edit) {
        replaceHeldLineUnits(store, step.line, step.editedTo);
        store.list.listDirty = 1;
        selectStep(store, step);
        return true;
    }
    if (step.line >= 0) {
        setHeldLineMark(store, step.line, step.markAfter);
        if (step.shownFromHidden)
            hideHeldLine(store, step.line);
    }
    for (const int place : step.appended)
        showHeldLine(store, place);
    applyCounters(store, step, 1, step.shownFromHidden);
    store.list.listDirty = 1;
    selectStep(store, step);
    return true;
}

// Moves the last step of `from` to `to` after `apply` ran it; a step that no
// longer fits the text ends every step, and one that `apply` could not carry
// out (false) stays where it was.
bool moveLastStep(Store &store, std::vector<UndoStep> &from, std::vector<UndoStep> &to, bool undone,
                  bool (*apply)(Store &, UndoStep &))
{
    if (from.empty() || !listTextHeld(store))
        return false;
    if (!stepFits(store, from.back(), undone)) {
        if (tracing())
            writeLog("Undo steps forgotten: the list changed under them");
        clearUndoSteps(store);
        return false;
    }
    if (!apply(store, from.back()))
        return false;
    to.push_back(std::move(from.back()));
    from.pop_back();
    return true;
}

// A new step ends the steps that could be redone.
void pushStep(Store &store, UndoStep step)
{
    UndoHistory &steps = store.list.undo;
    steps.redo.clear();
    if (steps.undo.size() >= MaxSteps)
        steps.undo.erase(steps.undo.begin());
    steps.undo.push_back(std::move(step));
}

}  // namespace

UndoStepStart beginUndoStep(Store &store, UndoAction action, int project, int line)
{
    UndoStepStart start;
    start.action = action;
    start.key = store.keyOf(project);
    // A fault while noting leaves a start that records no step.
    return guarded(
        "beginUndoStep",
        [&] {
            start.textHeld = listTextHeld(store);
            start.numbering = store.list.numbering;
            if (!start.textHeld)
                return start;
            start.units = heldUnitCount(store);
            if (action != UndoAction::Add) {
                start.line = heldLinePlace(store, line);
                start.markBefore = heldLineMark(store, start.line);
                if (const std::optional<ListLine> found = listLine(store, line)) {
                    start.historyText = found->copy(ListItemMaxUnits);
                    start.wholeText = found->copy();
                }
            }
            if (const ProjectRecord *record = store.projectRecord(project))
                start.selectionPlace = heldLinePlace(store, record->currentLine);
            start.counters = countersNow(store, project);
            if (action == UndoAction::Edit)
                start.unitsBefore = heldLineUnits(store, start.line).toString();
            if (action == UndoAction::Archive)
                start.archiveSize = archiveFileSize(store, project);
            return start;
        },
        [&] {
            start.textHeld = false;
            return start;
        });
}

void finishUndoStep(Store &store, const UndoStepStart &start)
{
    guarded("finishUndoStep", [&] {
        if (!start.textHeld || !listTextHeld(store) || store.list.numbering != start.numbering)
            return;
        UndoStep step;
        step.action = start.action;
        step.key = start.key;
        step.line = start.line;
        step.markBefore = start.markBefore;
        step.historyText = start.historyText;
        step.wholeText = start.wholeText;
        step.selectionPlace = start.selectionPlace;
        step.markAfter = heldLineMark(store, start.line);
        if (start.action == UndoAction::Edit) {
            // An edit appends nothing and keeps the mark; the units after the
            // line moved, so places past the old end say nothing.
            step.editedFrom = start.unitsBefore;
            step.editedTo = heldLineUnits(store, start.line).toString();
            if (start.line < 0 || step.editedTo == step.editedFrom)
                return;
            step.historyText =
                cutToUnits(editHistoryText(step.editedFrom, step.editedTo), ListItemMaxUnits);
            pushStep(store, std::move(step));
            return;
        }
        // The last place is the empty line after the last line end.
        for (int place = firstPlaceFrom(store, start.units); place < heldPlaceCount(store) - 1;
             ++place) {
            step.appended.push_back(place);
            step.appendedUnits.push_back(heldLineUnits(store, place).toString());
        }
        const bool struck = start.line >= 0 && step.markAfter.unit == DoneMark.unicode() &&
            start.markBefore.unit != DoneMark.unicode();
        if (!struck && step.appended.empty())
            return;
        if (start.line < 0 && !step.appendedUnits.empty())
            step.historyText = step.appendedUnits.front().left(ListItemMaxUnits);
        step.change =
            difference(countersNow(store, store.projectIndexOf(start.key)), start.counters);
        step.recounts = store.list.recounts;
        if (start.action == UndoAction::Archive)
            step.archive =
                archiveAppendSince(store, store.projectIndexOf(start.key), start.archiveSize);
        pushStep(store, std::move(step));
    });
}

bool undoLastStep(Store &store)
{
    if (tracing())
        writeLog(QByteArrayLiteral("undoLastStep"));
    return guarded(
        "undoLastStep",
        [&] {
            return moveLastStep(store, store.list.undo.undo, store.list.undo.redo, false, undoStep);
        },
        [] { return false; });
}

bool redoLastStep(Store &store)
{
    if (tracing())
        writeLog(QByteArrayLiteral("redoLastStep"));
    return guarded(
        "redoLastStep",
        [&] {
            return moveLastStep(store, store.list.undo.redo, store.list.undo.undo, true, redoStep);
        },
        [] { return false; });
}

std::optional<UndoAction> nextUndoAction(Store &store)
{
    if (store.list.undo.undo.empty())
        return std::nullopt;
    return store.list.undo.undo.back().action;
}

std::optional<UndoAction> nextRedoAction(Store &store)
{
    if (store.list.undo.redo.empty())
        return std::nullopt;
    return store.list.undo.redo.back().action;
}

int undoStepCount(Store &store)
{
    return int(store.list.undo.undo.size());
}

int redoStepCount(Store &store)
{
    return int(store.list.undo.redo.size());
}

void clearUndoSteps(Store &store)
{
    store.list.undo.clear();
}
