/*
 * Shows a project's history or archive as a title band painted here and a child list that holds
 * the lines. The constructor reads the file once and hands the lines to that list. When files
 * change, the project is found again by its key, since its row number may have moved, and the
 * lines are replaced only if the shown file is among those changed.
 */
#include "ui/viewers/viewerscreen.h"

#include "i18n/strings.h"
#include "store/projectfiles.h"
#include "store/store.h"
#include "store/textfilelines.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/pagemodel/pagemodel.h"
#include "ui/viewers/viewerrows.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

ViewerScreen::ViewerScreen(Store &store, int &lastKeyRow, ViewerKind kind, int project,
                           QWidget *parent)
    : Screen(parent), traits_(viewerTraits(kind)), store_(store), project_(project),
      rows_(new ViewerRows(traits_, store, lastKeyRow, this))
{
    setObjectName(kind == ViewerKind::History ? QStringLiteral("historyViewer")
                                              : QStringLiteral("archiveViewer"));
    // This promises Qt that every pixel gets painted, so paintEvent must keep filling the whole
    // rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Focus given to the screen lands on the rows, so keyPressEvent here sees only the keys they
    // ignore.
    setFocusProxy(rows_);
    // The file is read once, here, into the viewer's own lines.
    const bool showsProject = store_.projectRecord(project_) != nullptr;
    key_ = store_.keyOf(project_);
    rows_->setLines(showsProject ? readTextFileLines(store_, project_, traits_.listKind)
                                 : std::nullopt,
                    showsProject);
}

Screen::SoftKey ViewerScreen::leftSoftKey() const
{
    return doneSoftKey(QStringLiteral("Esc"));
}

QString ViewerScreen::title() const
{
    const ProjectRecord *record = store_.projectRecord(project_);
    if (!record)
        return QStringLiteral("none");
    return QStringLiteral("%1 - %2").arg(record->nameString(), getString(traits_.titleText));
}

QString ViewerScreen::fileName() const
{
    const QString path = projectFilePath(
        store_, project_, traits_.listKind == ListKindHistory ? HistorySuffix : ArchiveSuffix);
    // For "a/b.txt" the last slash is at 1, so mid(2) gives "b.txt"; without a slash, -1 + 1 = 0
    // keeps the whole path.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

void ViewerScreen::followChanges(const QStringList &changedNames)
{
    if (key_.isEmpty())
        return;
    const int project = store_.projectIndexOf(key_);
    // When the key is no longer found, the old row number and the lines already read stay.
    if (project == NoProject)
        return;
    // Must be set before fileName(), which builds the name from project_.
    project_ = project;
    update();
    if (changedNames.contains(fileName()))
        rows_->replaceLines(readTextFileLines(store_, project_, traits_.listKind));
}

void ViewerScreen::showLine(int line)
{
    rows_->showLine(line);
}

void ViewerScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    paintHeaderBand(painter, width(), width(), title(), HeaderBandUnits, HeaderButtonNone,
                    HeaderButtonNone);
}

// The rows fill the screen under the header band; as many fit as leave the
// list's bottom margin free.
void ViewerScreen::resizeEvent(QResizeEvent *)
{
    const int top = ScaleY(HeaderBandUnits);
    // A screen lower than the band gives the rows height 0, not a negative one.
    rows_->setGeometry(0, top, width(), std::max(0, height() - top));
    rows_->setRowsPerPage(rowsPerPageFor(top, height(), ScaleY(2), ScaleY(20)));
}

// Enter has no other use here: it closes the viewer as "ok" does.
void ViewerScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        command(CommandOk);
        return;
    }
    Screen::keyPressEvent(event);
}
