/*
 * Shows one page of a text file as selectable rows and turns keys, clicks and the wheel into moves
 * through it. The position lives in page_; whatever changes the lines, the page or the rows per
 * page must call countRowsShown() afterwards, since the selection limits and the page indicator
 * rely on it. Keys act in two steps, moving the selection on press and applying the page rules on
 * release, and the wheel joins at the second step. Painting and hit testing both take their
 * geometry from rowPlaces(), so a click lands on the row that is seen there.
 */
#include "ui/viewers/viewerrows.h"

#include "store/listtext.h"
#include "store/store.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/rowkit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextOption>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int WheelStep = 120;  // one notch of a mouse wheel, in eighths of a degree

int rowHeight()
{
    return ScaleY(20);
}

// The row view's moves, read by the viewers' page rules: Page Up and Page
// Down turn pages, and so do Left and Right; Home and End go to the first and
// the last page, Ctrl+End to the newest line.
std::optional<ViewerKey> viewerKeyOf(const QKeyEvent *event)
{
    // Left and Right are settled before rowMoveOf() is asked, so they turn pages whatever
    // modifiers are held.
    if (event->key() == Qt::Key_Left)
        return ViewerKey::Left;
    if (event->key() == Qt::Key_Right)
        return ViewerKey::Right;
    const std::optional<RowMove> move = rowMoveOf(event);
    if (!move)
        return std::nullopt;
    switch (*move) {
    case RowMove::Up:
        return ViewerKey::Up;
    case RowMove::Down:
        return ViewerKey::Down;
    case RowMove::PageUp:
        return ViewerKey::Left;
    case RowMove::PageDown:
        return ViewerKey::Right;
    case RowMove::First:
        return ViewerKey::FirstPage;
    case RowMove::Last:
        return event->modifiers() & Qt::ControlModifier ? ViewerKey::NewestLine
                                                        : ViewerKey::LastPage;
    }
    return std::nullopt;
}

}  // namespace

ViewerRows::ViewerRows(const ViewerTraits &traits, const Store &store, int &lastKeyRow,
                       QWidget *parent)
    : QWidget(parent), RowView(this), traits_(traits), store_(store), lastKeyRow_(lastKeyRow)
{
    setObjectName(QStringLiteral("viewerRows"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Starts over on the first page with the first row selected; only the number of rows per page is
// carried over. A line waiting in lineToShow_ goes on waiting.
void ViewerRows::setLines(std::optional<TextFileLines> lines, bool showsProject)
{
    lines_ = std::move(lines);
    showsProject_ = showsProject;
    page_ = ViewerPage {.rowsPerPage = page_.rowsPerPage};
    page_.lastPage = viewerLastPage(lineCount(), page_.rowsPerPage);
    countRowsShown();
    update();
    rowsUpdated();
}

void ViewerRows::replaceLines(std::optional<TextFileLines> lines)
{
    const ViewerPage before = page_;
    lines_ = std::move(lines);
    page_.lastPage = viewerLastPage(lineCount(), page_.rowsPerPage);
    page_.currentPage = std::min(before.currentPage, page_.lastPage);
    // Reads the current page, so it has to come after the page is limited and before the selection
    // is.
    countRowsShown();
    page_.selectedRow = std::clamp(before.selectedRow, 0, std::max(0, page_.rowsShown - 1));
    update();
    rowsUpdated();
}

void ViewerRows::setRowsPerPage(int rowsPerPage)
{
    if (rowsPerPage == page_.rowsPerPage)
        return;
    page_.rowsPerPage = rowsPerPage;
    page_.lastPage = viewerLastPage(lineCount(), rowsPerPage);
    // The page number is kept, not the line at its top, and the selection returns to the first
    // row.
    page_.currentPage = std::min(page_.currentPage, page_.lastPage);
    page_.selectedRow = 0;
    countRowsShown();
    // A line asked for before the rows per page were known is shown now.
    if (lineToShow_ >= 0)
        showLine(lineToShow_);
    update();
    rowsUpdated();
}

void ViewerRows::showLine(int line)
{
    // Remembered first: while there are no rows or no such line, the request waits for the next
    // setRowsPerPage(). A negative line cancels a waiting one.
    lineToShow_ = line;
    if (page_.rowsPerPage <= 0 || line < 0 || line >= lineCount())
        return;
    lineToShow_ = -1;
    page_.currentPage = std::min(line / page_.rowsPerPage, page_.lastPage);
    countRowsShown();
    // A blank line below the page's last text cannot be selected; the last row with text is taken
    // instead.
    page_.selectedRow = std::clamp(line - page_.currentPage * page_.rowsPerPage, 0,
                                   std::max(0, page_.rowsShown - 1));
    update();
    rowsUpdated();
}

QString ViewerRows::rowText(int row) const
{
    if (!lines_ || row < 0 || row >= page_.rowsPerPage)
        return {};
    return lines_->line(viewerLine(page_, row));
}

RowInfo ViewerRows::shownRowInfo(int index) const
{
    RowInfo info;
    info.text = rowText(index);
    info.marker = info.text == BacklogMarker;
    return info;
}

// As the row is painted: a double-height row wrapped onto its lines, any
// other on one.
bool ViewerRows::shownRowCut(int index) const
{
    const QRect row = rowRect(index);
    const QString text = rowText(index);
    if (row.isEmpty() || text.isEmpty())
        return false;
    // The same rectangle that paintRow() uses, so the answer agrees with what is drawn.
    const QRect textRect = rowTextRect(row, ScaleX(3), row.y(), store_.table.projectListScrolls);
    if (index == expandedRow() && traits_.wrapsExpandedRow)
        return fittedLines(text, fonts().itemFont, textRect.size()) != text;
    return textIsCut(text, fonts().itemFont, textRect.width());
}

int ViewerRows::shownSelection() const
{
    // On a page without text selectedRow is still 0, so it is checked against the rows shown
    // before it is reported.
    return page_.selectedRow < shownRowCount() ? page_.selectedRow : -1;
}

bool ViewerRows::isWide(const QString &text) const
{
    // Measured against the full width of the view, not the text rectangle; a text exactly as wide
    // as the view does not count as wide.
    return QFontMetrics(fonts().itemFont).horizontalAdvance(text) > width();
}

// Only the selected row can expand. The -1 is what viewerRowPlaces() takes for no expanded row.
int ViewerRows::expandedRow() const
{
    const QString text = rowText(page_.selectedRow);
    return !text.isEmpty() && isWide(text) ? page_.selectedRow : -1;
}

// Worked out anew on each call, as it depends on the selection, its text and the view's size. With
// three rows of 20 pixels in a 60-pixel list, the last one expanded and none taken out, the rows
// end at 80; the offset is 20 and the tops become -20, 0 and 20.
std::vector<RowPlace> ViewerRows::rowPlaces() const
{
    std::vector<RowPlace> places =
        viewerRowPlaces(page_.rowsPerPage, expandedRow(), traits_.takesRowOut, rowHeight());
    const int offset = viewerScrollOffset(places, page_.selectedRow, height());
    for (RowPlace &place : places)
        place.top -= offset;
    return places;
}

QRect ViewerRows::rowRect(int row) const
{
    for (const RowPlace &place : rowPlaces()) {
        if (place.row == row)
            return QRect(0, place.top, width(), place.height);
    }
    // The row is not on the page, or it gave way to the expanded one.
    return {};
}

int ViewerRows::rowAt(QPoint point) const
{
    if (point.x() < 0 || point.x() >= width())
        return -1;
    for (const RowPlace &place : rowPlaces()) {
        if (point.y() >= place.top && point.y() < place.top + place.height)
            return place.row;
    }
    return -1;
}

// The row after which the page shows no more text.
void ViewerRows::countRowsShown()
{
    page_.rowsShown = 0;
    // Searched from the bottom, so blank lines between texts still count: rows with "a", nothing,
    // "b" and nothing give 3.
    for (int row = page_.rowsPerPage - 1; row >= 0; --row) {
        if (!rowText(row).isEmpty()) {
            page_.rowsShown = row + 1;
            return;
        }
    }
}

void ViewerRows::keyPressEvent(QKeyEvent *event)
{
    const std::optional<ViewerKey> key = viewerKeyOf(event);
    if (!key) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!showsProject_)
        return;
    // The meaning is stored at the press because the modifiers may change before the release:
    // Ctrl+End still goes to the newest line when Ctrl is let go first.
    keysDown_.insert(event->key(), *key);
    // Up and Down move the selection at once; every key's rule runs when it comes up.
    const int before = page_.selectedRow;
    viewerKeyPressed(page_, *key);
    if (page_.selectedRow != before) {
        // Painted at once rather than when the event loop gets to it, so each step shows while a
        // key repeats.
        repaint();
        rowsUpdated();
    }
}

// An auto-repeated key comes up after each repeat, so holding Down reads on
// page after page.
void ViewerRows::keyReleaseEvent(QKeyEvent *event)
{
    const auto down = keysDown_.constFind(event->key());
    // The press was not recorded here, for instance because the key went down before the view had
    // the focus.
    if (down == keysDown_.constEnd()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    const ViewerKey key = *down;
    // A repeat's release keeps the entry; only the real one removes it. The meaning was copied
    // above, since erasing invalidates the iterator.
    if (!event->isAutoRepeat())
        keysDown_.erase(down);
    release(key);
}

// The second step for keys and the whole step for the wheel. The page may have changed, so its
// rows are counted again before painting.
void ViewerRows::release(ViewerKey key)
{
    if (!viewerKeyReleased(page_, lastKeyRow_, key, lineCount()))
        return;
    countRowsShown();
    repaint();
    rowsUpdated();
}

// A click selects the row it lands on, when that row shows a line.
void ViewerRows::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(event->position().toPoint());
    if (!showsProject_ || row < 0 || viewerLine(page_, row) >= lineCount() ||
        row == page_.selectedRow)
        return;
    // lastKeyRow_ is not changed by a click, so after clicking an edge row the next Up or Down is
    // still judged by where the previous key left the selection.
    page_.selectedRow = row;
    update();
    rowsUpdated();
}

void ViewerRows::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (!showsProject_)
        return;
    // Small movements add up until they make a notch, and the rest is kept: three steps of 50 turn
    // one page and leave 30. A positive angle goes back.
    wheelTravel_ += event->angleDelta().y();
    while (std::abs(wheelTravel_) >= WheelStep) {
        const bool back = wheelTravel_ > 0;
        wheelTravel_ += back ? -WheelStep : WheelStep;
        release(back ? ViewerKey::Left : ViewerKey::Right);
    }
}

void ViewerRows::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    if (!lines_)
        return;
    const int expanded = expandedRow();
    for (const RowPlace &place : rowPlaces()) {
        const QRect row(0, place.top, width(), place.height);
        const QString text = rowText(place.row);
        if (text.isEmpty()) {
            // Rows without text are still filled, so the list's background reaches down the whole
            // page.
            painter.fillRect(row, opaque(currentPalette().background));
            continue;
        }
        paintRow(painter, row, text, place.row == page_.selectedRow, place.row == expanded);
    }
    // Drawn last, so that it lies over the rows.
    if (page_.rowsShown > 0)
        paintIndicator(painter);
}

void ViewerRows::paintRow(QPainter &painter, const QRect &row, const QString &text, bool selected,
                          bool expanded) const
{
    const Palette &colours = currentPalette();
    painter.fillRect(row, selected ? selectionBackground() : opaque(colours.background));
    const QRect textRect = rowTextRect(row, ScaleX(3), row.y(), store_.table.projectListScrolls);
    painter.save();
    // Keeps the text inside its rectangle, also when a row is partly scrolled out of view.
    painter.setClipRect(textRect);
    painter.setFont(fonts().itemFont);
    painter.setPen(selected ? selectionText() : opaque(colours.text));
    if (expanded && traits_.wrapsExpandedRow) {
        QTextOption wrapped(Qt::AlignLeft | Qt::AlignTop);
        wrapped.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(QRectF(textRect), fittedLines(text, fonts().itemFont, textRect.size()),
                         wrapped);
    } else {
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fittedText(text, fonts().itemFont, textRect.width()));
    }
    // Lifts the clip before the separator is drawn, because that line lies just below the text
    // rectangle and would be cut off.
    painter.restore();
    if (!selected)
        paintRowSeparator(painter, textRect.y() + textRect.height(), width());
}

void ViewerRows::paintIndicator(QPainter &painter) const
{
    const QRgb colour =
        traits_.indicatorInTextColour ? currentPalette().text : FixedColour::activePageIndicator;
    paintPageIndicator(painter,
                       {.currentPage = page_.currentPage,
                        .lastPage = page_.lastPage,
                        .colour = colour,
                        .leftUnits = traits_.indicatorLeftUnits,
                        .vertical = traits_.indicatorVertical},
                       rect(), width());
}
