#include "store/undosteps.h"

#include "core/appcontext.h"
#include "core/fileio.h"
#include "core/guard.h"
#include "core/log.h"
#include "store/heldlines.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/projectfiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

// Steps kept at most; the oldest go first.
constexpr size_t MaxSteps = 10000;

// The archive line an Archive step appended, to be taken out again.
struct ArchiveAppend {
    bool appended = false;  // the line is in the file
    bool takenBack = false;  // an undo took it out, a redo puts it in again
    qint64 sizeBefore = 0;
    qint64 sizeAfter = 0;
    QByteArray bytes;  // what the append wrote, from sizeBefore to sizeAfter
};

struct UndoStep {
    UndoAction action = UndoAction::Completed;
    int project = -1;
    int line = -1;  // place of the struck line; -1 for an addition
    LineMark markBefore;
    LineMark markAfter;
    QString historyText;
    QString wholeText;
    std::vector<int> appended;  // places of the appended lines, ascending
    std::vector<QString> appendedUnits;
    int selectionPlace = -1;
    UndoCounters change;  // after less before
    ArchiveAppend archive;
    quint64 recounts = 0;  // heldTextRecounts() when the step was last done or undone
    bool shownFromHidden = false;  // the undo showed the struck line a write-back had hidden
    // The actions the undo took off the pass's count: none when the pass the
    // step was done in has ended since; a redo gives back as many.
    int pageActionsTaken = 0;
};

// The steps belong to one held text: a text numbered afresh (loaded again,
// released) ends them.
struct UndoHistory {
    quint64 generation = 0;
    std::vector<UndoStep> undo;
    std::vector<UndoStep> redo;
};

UndoHistory &history()
{
    static UndoHistory steps;
    return steps;
}

// Forgets the steps of a text that is no longer held as they knew it.
void followHeldText()
{
    UndoHistory &steps = history();
    if (steps.generation == heldTextGeneration())
        return;
    steps.undo.clear();
    steps.redo.clear();
    steps.generation = heldTextGeneration();
}

UndoCounters countersNow(int project)
{
    UndoCounters counters;
    if (const ProjectRecord *record = projectRecord(project)) {
        counters.openCount = record->openCount;
        counters.completedTotal = record->completedTotal;
        counters.completedToday = record->completedToday;
    }
    counters.listItemCount = app().list.listItemCount;
    counters.pageActions = app().page.pageActions;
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
void applyCounters(UndoStep &step, int sign, bool countLines)
{
    const int project = step.project;
    const UndoCounters &change = step.change;
    if (ProjectRecord *record = projectRecord(project)) {
        record->openCount += sign * change.openCount;
        record->completedTotal += sign * change.completedTotal;
        record->completedToday += sign * change.completedToday;
        app().table.projectsDirty = 1;
    }
    if (!countLines && step.recounts == heldTextRecounts())
        app().list.listItemCount += sign * change.listItemCount;
    else
        app().list.listItemCount = std::max(listLineCount() - 2, 0);
    step.recounts = heldTextRecounts();
    int &actions = app().page.pageActions;
    if (sign < 0) {
        step.pageActionsTaken = std::clamp(change.pageActions, 0, actions);
        actions -= step.pageActionsTaken;
    } else {
        actions = clampedPageActions((long long)actions + step.pageActionsTaken);
    }
}

qint64 archiveFileSize(int project)
{
    const QString path = projectFilePath(project, ArchiveSuffix);
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.size() : -1;
}

QByteArray fileBytes(const QString &path, qint64 from, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return {};
    return file.read(count);
}

// What the archive file gained since it was sizeBefore bytes long.
ArchiveAppend archiveAppendSince(int project, qint64 sizeBefore)
{
    ArchiveAppend append;
    const qint64 sizeAfter = archiveFileSize(project);
    if (sizeBefore < 0 || sizeAfter <= sizeBefore)
        return append;
    append.bytes =
        fileBytes(projectFilePath(project, ArchiveSuffix), sizeBefore, sizeAfter - sizeBefore);
    append.appended = append.bytes.size() == sizeAfter - sizeBefore;
    append.sizeBefore = sizeBefore;
    append.sizeAfter = sizeAfter;
    return append;
}

// Takes the archive line of `step` out again, in one atomic save of the file
// as it was before; a file that changed since keeps it, and the log says so.
void takeBackArchiveLine(UndoStep &step)
{
    ArchiveAppend &append = step.archive;
    if (!append.appended)
        return;
    append.appended = false;
    append.takenBack = false;
    const QString path = projectFilePath(step.project, ArchiveSuffix);
    const bool unchanged = archiveFileSize(step.project) == append.sizeAfter &&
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
bool stepFits(const UndoStep &step, bool undone)
{
    if (step.line >= 0) {
        if (step.line >= heldPlaceCount())
            return false;
        const LineMark expected = undone ? step.markBefore : step.markAfter;
        const LineMark mark = heldLineMark(step.line);
        if (mark.unit != expected.unit || mark.replacesFirst != expected.replacesFirst)
            return false;
        if (undone && heldLineHidden(step.line))
            return false;
    }
    for (size_t i = 0; i < step.appended.size(); ++i) {
        const int place = step.appended[i];
        if (place >= heldPlaceCount() || heldLineHidden(place) != undone ||
            heldLineUnits(place) != step.appendedUnits[i])
            return false;
    }
    return true;
}

void selectPlace(int project, int place)
{
    ProjectRecord *record = projectRecord(project);
    const std::optional<int> line = place >= 0 ? heldLineIndex(place) : std::nullopt;
    if (!record || !line || record->currentLine == *line)
        return;
    record->currentLine = *line;
    app().table.projectsDirty = 1;
}

// The line to show after the step was taken back or done again.
void selectStep(const UndoStep &step)
{
    selectPlace(step.project, step.line >= 0 ? step.line : step.selectionPlace);
}

void undoStep(UndoStep &step)
{
    for (auto place = step.appended.rbegin(); place != step.appended.rend(); ++place)
        hideHeldLine(*place);
    if (step.line >= 0) {
        // A write-back that kept the text hid the struck line: it is shown again.
        step.shownFromHidden = heldLineHidden(step.line);
        showHeldLine(step.line);
        setHeldLineMark(step.line, step.markBefore);
    }
    applyCounters(step, -1, false);
    app().list.listDirty = 1;
    takeBackArchiveLine(step);
    historyItem(step.project, HistoryUndone, step.historyText);
    selectStep(step);
}

// The history lines of the action, in the order it wrote them, and its archive line.
void writeAsTheActionDid(UndoStep &step)
{
    switch (step.action) {
    case UndoAction::Completed:
    case UndoAction::RenameAndMove:
        historyItem(step.project, HistoryCompleted, step.historyText);
        break;
    case UndoAction::MoveToEnd:
        historyItem(step.project, HistoryMovedToEnd, step.historyText);
        break;
    case UndoAction::Archive:
        if (step.archive.takenBack) {
            const qint64 sizeBefore = archiveFileSize(step.project);
            archiveItem(step.project, step.wholeText);
            step.archive = archiveAppendSince(step.project, sizeBefore);
        }
        historyItem(step.project, HistoryArchived, step.historyText);
        historyItem(step.project, HistoryCompleted, step.historyText);
        break;
    case UndoAction::Add:
        break;
    }
}

void redoStep(UndoStep &step)
{
    if (step.line >= 0) {
        setHeldLineMark(step.line, step.markAfter);
        if (step.shownFromHidden)
            hideHeldLine(step.line);
    }
    for (const int place : step.appended)
        showHeldLine(place);
    applyCounters(step, 1, step.shownFromHidden);
    app().list.listDirty = 1;
    writeAsTheActionDid(step);
    selectStep(step);
}

// Moves the last step of `from` to `to` after `apply` ran it; a step that no
// longer fits the text ends every step.
bool moveLastStep(std::vector<UndoStep> &from, std::vector<UndoStep> &to, bool undone,
                  void (*apply)(UndoStep &))
{
    followHeldText();
    if (from.empty() || !listTextHeld())
        return false;
    if (!stepFits(from.back(), undone)) {
        if (tracing())
            writeLog("Undo steps forgotten: the list changed under them");
        clearUndoSteps();
        return false;
    }
    UndoStep step = std::move(from.back());
    from.pop_back();
    apply(step);
    to.push_back(std::move(step));
    return true;
}

}  // namespace

UndoStepStart beginUndoStep(UndoAction action, int project, int line)
{
    UndoStepStart start;
    start.action = action;
    start.project = project;
    // A fault while noting leaves a start that records no step.
    return guarded(
        "beginUndoStep",
        [&] {
            start.textHeld = listTextHeld();
            start.generation = heldTextGeneration();
            if (!start.textHeld)
                return start;
            start.units = heldUnitCount();
            if (action != UndoAction::Add) {
                start.line = heldLinePlace(line);
                start.markBefore = heldLineMark(start.line);
                if (const std::optional<ListLine> found = listLine(line)) {
                    start.historyText = found->copy(ListItemMaxUnits);
                    start.wholeText = found->copy();
                }
            }
            if (const ProjectRecord *record = projectRecord(project))
                start.selectionPlace = heldLinePlace(record->currentLine);
            start.counters = countersNow(project);
            if (action == UndoAction::Archive)
                start.archiveSize = archiveFileSize(project);
            return start;
        },
        [&] {
            start.textHeld = false;
            return start;
        });
}

void finishUndoStep(const UndoStepStart &start)
{
    guarded("finishUndoStep", [&] {
        followHeldText();
        if (!start.textHeld || !listTextHeld() || heldTextGeneration() != start.generation)
            return;
        UndoStep step;
        step.action = start.action;
        step.project = start.project;
        step.line = start.line;
        step.markBefore = start.markBefore;
        step.historyText = start.historyText;
        step.wholeText = start.wholeText;
        step.selectionPlace = start.selectionPlace;
        step.markAfter = heldLineMark(start.line);
        // The last place is the empty line after the last line end.
        for (int place = firstPlaceFrom(start.units); place < heldPlaceCount() - 1; ++place) {
            step.appended.push_back(place);
            step.appendedUnits.push_back(heldLineUnits(place).toString());
        }
        const bool struck = start.line >= 0 && step.markAfter.unit == DoneMark.unicode() &&
            start.markBefore.unit != DoneMark.unicode();
        if (!struck && step.appended.empty())
            return;
        if (start.line < 0 && !step.appendedUnits.empty())
            step.historyText = step.appendedUnits.front().left(ListItemMaxUnits);
        step.change = difference(countersNow(start.project), start.counters);
        step.recounts = heldTextRecounts();
        if (start.action == UndoAction::Archive)
            step.archive = archiveAppendSince(start.project, start.archiveSize);
        UndoHistory &steps = history();
        steps.redo.clear();
        if (steps.undo.size() >= MaxSteps)
            steps.undo.erase(steps.undo.begin());
        steps.undo.push_back(std::move(step));
    });
}

bool undoLastStep()
{
    if (tracing())
        writeLog(QByteArrayLiteral("undoLastStep"));
    return guarded(
        "undoLastStep",
        [] { return moveLastStep(history().undo, history().redo, false, undoStep); },
        [] { return false; });
}

bool redoLastStep()
{
    if (tracing())
        writeLog(QByteArrayLiteral("redoLastStep"));
    return guarded(
        "redoLastStep", [] { return moveLastStep(history().redo, history().undo, true, redoStep); },
        [] { return false; });
}

std::optional<UndoAction> nextUndoAction()
{
    followHeldText();
    if (history().undo.empty())
        return std::nullopt;
    return history().undo.back().action;
}

std::optional<UndoAction> nextRedoAction()
{
    followHeldText();
    if (history().redo.empty())
        return std::nullopt;
    return history().redo.back().action;
}

int undoStepCount()
{
    followHeldText();
    return int(history().undo.size());
}

int redoStepCount()
{
    followHeldText();
    return int(history().redo.size());
}

void clearUndoSteps()
{
    UndoHistory &steps = history();
    steps.undo.clear();
    steps.redo.clear();
    steps.generation = heldTextGeneration();
}
