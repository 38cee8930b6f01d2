/*
 * Keeps a list's row count, selection and scrolling, turns keys, wheel turns and points into rows,
 * and tells screen readers what changed. Held rows count over the whole list, shown rows from the
 * first one in view, and firstRowInView() converts between them. selectHeldRow() ends in
 * rowsUpdated(), which compares the view with what was last told; setCurrentRow(), setRowTotal()
 * and the scroll calls leave that to the caller. A helper object supplies the tooltips of cut
 * rows, and a table from widget to view serves rowViewOf().
 */
#include "ui/kit/rowview.h"

#include "ui/kit/display.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// As long as the mouse's tooltip waits before it shows.
constexpr int KeyboardToolTipDelayMs = 700;

constexpr int WheelNotch = 120;  // one notch of a mouse wheel, in eighths of a degree

// Made on first use and shared by all views. The constructor enters a view under its own widget,
// not its surface, and the destructor takes it out.
QHash<const QWidget *, RowView *> &rowViews()
{
    static QHash<const QWidget *, RowView *> views;
    return views;
}

// Without a child the event is about the list itself; otherwise child is the index of a shown row.
void tell(QWidget *widget, QAccessible::Event type, int child = -1)
{
    QAccessibleEvent event(widget, type);
    if (child >= 0)
        event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

// The part of a row view that must be a QObject: the tooltips.
class RowViewHelper : public QObject {
public:
    explicit RowViewHelper(RowView &view) : QObject(view.rowWidget()), view_(view)
    {
        keyboardTip_.setSingleShot(true);
        keyboardTip_.setInterval(KeyboardToolTipDelayMs);
        connect(&keyboardTip_, &QTimer::timeout, this,
                [this] { view_.showWholeTextOfSelection(); });
        view.rowSurface()->installEventFilter(this);
    }

    QTimer keyboardTip_;

protected:
    // Answers the surface's tooltip requests in place of the surface; other events pass through. A
    // row whose text is whole gets no tooltip.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != view_.rowSurface() || event->type() != QEvent::ToolTip)
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        for (int index = 0; index < view_.shownRowCount(); ++index) {
            const QRect row = view_.shownRowRect(index);
            if (!row.contains(help->pos()))
                continue;
            if (!view_.shownRowCut(index))
                break;
            // Given the row's rectangle, the tooltip goes when the mouse leaves the row.
            QToolTip::showText(help->globalPos(), view_.shownRowInfo(index).text,
                               view_.rowSurface(), row);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }

private:
    RowView &view_;
};

RowView::RowView(QWidget *self, QWidget *surface)
    : self_(self), surface_(surface ? surface : self), helper_(nullptr)
{
    rowViews().insert(self_, this);
    // The helper reads both widgets from the view, so they must be set before it is made.
    helper_ = new RowViewHelper(*this);
    installRowViewAccessibility();
    // An interface asked for while the widget was still being made is a
    // plain widget's: it makes way for the list's.
    if (QAccessible::isActive()) {
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(self_);
        if (made && made->role() != QAccessible::List)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

// The widget outlives this part of it: its own destruction still sends it
// events, which must no longer reach the rows.
RowView::~RowView()
{
    // Takes the event filter off the surface and the helper out of its parent's children, so the
    // widget does not delete it again.
    delete helper_;
    rowViews().remove(self_);
}

int RowView::shownRowCount() const
{
    // Near the end fewer rows are left than fit: of 10 rows with 7 the first in view and 5 to a
    // view, 3 are shown.
    return std::clamp(rowTotal_ - firstRowInView(), 0, rowsPerView());
}

QRect RowView::shownRowRect(int index) const
{
    return heldRowRect(firstRowInView() + index);
}

RowInfo RowView::shownRowInfo(int index) const
{
    if (index < 0 || index >= shownRowCount())
        return {};
    return heldRowInfo(firstRowInView() + index);
}

int RowView::shownSelection() const
{
    // Held row 7 with row 5 first in view is shown row 2; a selection scrolled out of view gives
    // -1.
    const int index = currentRow_ - firstRowInView();
    return currentRow_ >= 0 && index >= 0 && index < shownRowCount() ? index : -1;
}

int RowView::shownPage() const
{
    return firstRowInView() / rowsPerView();
}

int RowView::shownLastPage() const
{
    // With 5 rows to a view, 10 rows end on page 1 and 11 on page 2. An empty list still has page
    // 0.
    return std::max(0, rowTotal_ - 1) / rowsPerView();
}

bool RowView::shownRowCut(int index) const
{
    if (index < 0 || index >= shownRowCount())
        return false;
    return heldRowCut(firstRowInView() + index);
}

RowInfo RowView::heldRowInfo(int) const
{
    return {};
}

bool RowView::heldRowCut(int) const
{
    return false;
}

void RowView::paintHeldRow(QPainter &, int, const QRect &, bool) const { }

int RowView::rowWidth() const
{
    return surface_->width();
}

int RowView::rowScrollValue() const
{
    // The counter holds whole rows in one mode and pixels in the other, while callers get pixels
    // in both.
    return scroll_ == RowScroll::WholeRows ? scrolled_ * rowPitch() : scrolled_;
}

void RowView::setRowScrollValue(int pixels)
{
    switch (scroll_) {
    case RowScroll::Fixed:
        break;
    case RowScroll::Pixels:
        // Stops with the last row's bottom at the view's bottom; rows that all fit cannot scroll.
        scrolled_ = std::clamp(pixels, 0, std::max(0, rowTotal_ * rowPitch() - surface_->height()));
        break;
    case RowScroll::WholeRows:
        scrolled_ = std::clamp(pixels / std::max(1, rowPitch()), 0, std::max(0, rowTotal_ - 1));
        break;
    }
}

void RowView::setRowTotal(int count)
{
    // The scroll position is left as it was, even when the list gets shorter.
    rowTotal_ = std::max(0, count);
    if (currentRow_ >= rowTotal_)
        currentRow_ = -1;
}

void RowView::setCurrentRow(int row)
{
    currentRow_ = row >= 0 && row < rowTotal_ ? row : -1;
    if (currentRow_ >= 0)
        scrollToRow(currentRow_);
}

void RowView::selectHeldRow(int row)
{
    setCurrentRow(row);
    surface_->update();
    rowsUpdated();
}

int RowView::rowAfter(RowMove move) const
{
    const int last = rowTotal_ - 1;
    if (last < 0)
        return -1;
    // This may be -1. Up and Down then choose row 0 outright, Page Up is held at 0, and Page Down
    // counts from row 0, so it lands on row 5 when 5 rows fit.
    const int from = currentRow_;
    switch (move) {
    case RowMove::Up:
        return from < 0 ? 0 : std::max(0, from - 1);
    case RowMove::Down:
        return from < 0 ? 0 : std::min(last, from + 1);
    case RowMove::PageUp:
        return std::max(0, from - rowsPerView());
    case RowMove::PageDown:
        return std::min(last, std::max(0, from) + rowsPerView());
    case RowMove::First:
        return 0;
    case RowMove::Last:
        return last;
    }
    return from;
}

int RowView::rowsPerView() const
{
    // At least one, since the page numbers divide by it.
    return std::max(1, surface_->height() / std::max(1, rowPitch()));
}

int RowView::firstRowInView() const
{
    return rowScrollPixels() / std::max(1, rowPitch());
}

int RowView::rowScrollPixels() const
{
    return scroll_ == RowScroll::Fixed ? 0 : rowScrollValue();
}

void RowView::scrollRowsBy(int rows)
{
    // setRowScrollValue() divides by the pitch again, so whole rows go in as a multiple of it.
    if (scroll_ == RowScroll::WholeRows)
        setRowScrollValue((scrolled_ + rows) * rowPitch());
    else
        setRowScrollValue(rowScrollValue() + rows * rowPitch());
}

// A view shorter than a row (as it is before it is first shown and laid out)
// shows the row's top, never its lower part: otherwise the first row would
// start hidden under what lies above the view.
void RowView::scrollToRow(int row)
{
    const int pitch = std::max(1, rowPitch());
    switch (scroll_) {
    case RowScroll::Fixed:
        break;
    case RowScroll::Pixels: {
        // With a pitch of 20 and a height of 50, row 3 spans 60 to 80, so from 0 the view scrolls
        // to 30 and the row ends at its bottom edge. A row already wholly in view moves nothing.
        const int top = row * pitch;
        const int value = rowScrollValue();
        if (top < value)
            setRowScrollValue(top);
        else if (top + pitch > value + surface_->height())
            setRowScrollValue(std::min(top, top + pitch - surface_->height()));
        break;
    }
    case RowScroll::WholeRows: {
        const int page = rowsPerView();
        // With 5 rows to a view starting at row 0, row 7 makes row 3 the first, which puts row 7
        // last.
        if (row < scrolled_)
            scrolled_ = row;
        else if (row >= scrolled_ + page)
            scrolled_ = row - page + 1;
        scrolled_ = std::clamp(scrolled_, 0, std::max(0, rowTotal_ - 1));
        break;
    }
    }
}

bool RowView::wheelScrollsRows(const QWheelEvent *event, int rowsPerNotch)
{
    // Fine wheels and touchpads send parts of a notch. Three turns of 50 make 150: one notch is
    // used and 30 stays for the next event. The division rounds towards zero, so turning back
    // works alike.
    wheelTravel_ += event->angleDelta().y();
    const int notches = wheelTravel_ / WheelNotch;
    wheelTravel_ -= notches * WheelNotch;
    if (notches == 0)
        return false;
    // A positive turn scrolls up, towards the first row.
    scrollRowsBy(-notches * rowsPerNotch);
    return true;
}

QRect RowView::heldRowRect(int row) const
{
    const int pitch = rowPitch();
    return QRect(0, row * pitch - rowScrollPixels(), rowWidth(), pitch);
}

int RowView::heldRowAt(QPoint point) const
{
    // Division rounds towards zero, so a point just above the surface would otherwise count as row
    // 0.
    if (point.y() < 0)
        return -1;
    const int row = (point.y() + rowScrollPixels()) / std::max(1, rowPitch());
    return row < rowTotal_ ? row : -1;
}

void RowView::paintHeldRows(QPainter &painter, int rowsAbove) const
{
    const int pitch = std::max(1, rowPitch());
    const int inView = rowScrollPixels() / pitch;
    const int first = std::max(0, inView - rowsAbove);
    // The extra row covers views that start or end inside a row: scrolled by 30 with a pitch of 20
    // and a height of 50, rows 1 to 4 are painted. Adding rowsAbove makes up for starting that
    // much earlier.
    const int last = std::min(rowTotal_ - 1, first + surface_->height() / pitch + 1 + rowsAbove);
    for (int row = first; row <= last; ++row)
        paintHeldRow(painter, row, heldRowRect(row), row == currentRow_);
}

std::optional<RowMove> rowMoveOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        return RowMove::Up;
    case Qt::Key_Down:
        return RowMove::Down;
    case Qt::Key_PageUp:
        return RowMove::PageUp;
    case Qt::Key_PageDown:
        return RowMove::PageDown;
    case Qt::Key_Home:
        return RowMove::First;
    case Qt::Key_End:
        return RowMove::Last;
    default:
        return std::nullopt;
    }
}

bool isRowMenuKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier);
}

QPoint RowView::keyboardMenuPoint() const
{
    QPoint point(ScaleX(20), ScaleY(20));
    if (currentRow_ >= 0) {
        const QRect r = heldRowRect(currentRow_);
        // Just above the row's foot, so the menu leaves most of the row readable.
        point = QPoint(ScaleX(20), r.y() + r.height() - ScaleY(2));
    }
    return surface_->mapToGlobal(point);
}

QPoint RowView::contextMenuPoint(const QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        return keyboardMenuPoint();
    // A click where there is no row clears the selection.
    selectHeldRow(selectableRowAt(event->pos()));
    return event->globalPos();
}

void RowView::repaintRow(int index)
{
    const QRect row = shownRowRect(index);
    if (!row.isEmpty())
        surface_->repaint(row);
}

// Compares the shown rows with those told at the last call and sends events for the differences,
// so call it after the rows, selection and scrolling are all settled. Rows are compared by their
// place in the view: after a page turn, a place that holds another text counts as renamed.
void RowView::rowsUpdated()
{
    const int selection = shownSelection();
    const int page = shownPage();
    const int lastPage = shownLastPage();
    const bool selectionMoved = selection != toldSelection_;
    // The last page counts too, as rows added further down change the page description.
    const bool pageTurned = page != toldPage_ || lastPage != toldLastPage_;
    // Only a screen reader needs the rows read for what changed.
    if (QAccessible::isActive()) {
        const int count = shownRowCount();
        if (pageTurned || size_t(count) != told_.size()) {
            tell(self_, QAccessible::ObjectReorder);
            tell(self_, QAccessible::DescriptionChanged);
        }
        std::vector<Told> now(static_cast<size_t>(count));
        for (int index = 0; index < count; ++index) {
            Told &row = now[size_t(index)];
            row.info = shownRowInfo(index);
            row.selected = index == selection;
            // Null for a place that was not told before; its name and description are then both
            // announced.
            const Told *before = size_t(index) < told_.size() ? &told_[size_t(index)] : nullptr;
            if (!before || before->info.text != row.info.text ||
                before->info.marker != row.info.marker)
                tell(self_, QAccessible::NameChanged, index);
            if (!before || before->info.done != row.info.done ||
                before->info.review != row.info.review)
                tell(self_, QAccessible::DescriptionChanged, index);
            if (before && before->selected != row.selected) {
                // Set bits mark which states changed, not their new values, so a row losing its
                // selection sends the same event.
                QAccessible::State changed;
                changed.selected = true;
                QAccessibleStateChangeEvent event(self_, changed);
                event.setChild(index);
                QAccessible::updateAccessibility(&event);
            }
        }
        told_ = std::move(now);
        if ((selectionMoved || pageTurned) && selection >= 0) {
            // A list without the keyboard's focus must not draw the screen reader to it; the
            // selection is told either way.
            if (self_->hasFocus())
                tell(self_, QAccessible::Focus, selection);
            tell(self_, QAccessible::Selection, selection);
        }
    }
    toldSelection_ = selection;
    toldPage_ = page;
    toldLastPage_ = lastPage;
    if (selectionMoved || pageTurned) {
        // Each move starts the wait afresh, so a held arrow key shows no tooltips on its way, and
        // moving to a whole row drops the one pending.
        helper_->keyboardTip_.stop();
        if (selection >= 0 && shownRowCut(selection))
            helper_->keyboardTip_.start();
    }
}

void RowView::showWholeTextOfSelection()
{
    // Asked again because the view may have changed while the timer ran.
    const int selection = shownSelection();
    if (selection < 0 || !surface_->isVisible() || !shownRowCut(selection))
        return;
    const QRect row = shownRowRect(selection);
    QToolTip::showText(surface_->mapToGlobal(row.bottomLeft()), shownRowInfo(selection).text,
                       surface_, row);
}

namespace {

// The rows are painted again and again with the same texts: what each shows
// in a width is found once (one layout, the ellipsis's), so a repaint lays out
// each text only to draw it. One table a font and width; a view paints in a few.
struct Fitted {
    QFont font;
    int width = 0;
    QHash<QString, QString> shown;
};

// The reference holds until the next call, which may clear or move the tables.
Fitted &fittedFor(const QFont &font, int width)
{
    static std::vector<Fitted> tables;
    auto at = std::find_if(tables.begin(), tables.end(), [&](const Fitted &fitted) {
        return fitted.width == width && fitted.font == font;
    });
    if (at != tables.end())
        return *at;
    // Old zooms and widths would pile up, so a ninth font and width drops all the tables; they
    // fill again as rows are painted.
    if (tables.size() >= 8)
        tables.clear();
    tables.push_back({font, width, {}});
    return tables.back();
}

}  // namespace

QString RowView::fittedText(const QString &text, const QFont &font, int width)
{
    Fitted &fitted = fittedFor(font, width);
    // Bounds the memory of a long run with changing texts, at the cost of finding them again.
    if (fitted.shown.size() > 4096)
        fitted.shown.clear();
    const auto known = fitted.shown.constFind(text);
    if (known != fitted.shown.constEnd())
        return *known;
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    fitted.shown.insert(text, shown);
    return shown;
}

bool RowView::textIsCut(const QString &text, const QFont &font, int width)
{
    // Eliding returns a text that fits unchanged, so any difference means a cut.
    return fittedText(text, font, width) != text;
}

// Lays the text out line by line until the box is full, then elides everything from the start of
// the last fitting line into that one line.
QString RowView::fittedLines(const QString &text, const QFont &font, QSize box)
{
    QTextLayout layout(text, font);
    QTextOption wrapped(Qt::AlignLeft | Qt::AlignTop);
    wrapped.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapped);
    layout.beginLayout();
    qreal bottom = 0;
    qsizetype lastStart = -1;  // where the last line that fits starts
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        // A line the box cuts through below its middle still reads.
        if (bottom + line.height() / 2 > box.height() && lastStart >= 0) {
            cut = true;
            break;
        }
        lastStart = line.textStart();
        bottom += line.height();
    }
    layout.endLayout();
    if (!cut)
        return text;
    // The break before the cut line is kept as it was: a shorter last word
    // could otherwise join the line above.
    const QString last =
        QFontMetrics(font).elidedText(text.mid(lastStart), Qt::ElideRight, box.width());
    // When one line fits, there is nothing before it to keep.
    return lastStart > 0 ? text.left(lastStart) + QChar::LineSeparator + last : last;
}

RowView *rowViewOf(const QWidget *widget)
{
    // Null for a widget that is no row view, and for one whose RowView part is already destroyed.
    return rowViews().value(widget, nullptr);
}
