#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QContextMenuEvent;
class QFont;
class QKeyEvent;
class QPainter;
class QWheelEvent;
class QWidget;
class RowViewHelper;

// The keyboard's moves through a row view's rows.
enum class RowMove { Up, Down, PageUp, PageDown, First, Last };

// The move a key makes: the arrows Up and Down, Page Up and Page Down, Home
// and End, whatever modifiers are held; none for any other key.
std::optional<RowMove> rowMoveOf(const QKeyEvent *event);

// Whether the key is Shift+F10, which opens a row's menu as the Menu key does
// (Qt turns only the Menu key into a context-menu event).
bool isRowMenuKey(const QKeyEvent *event);

// How the rows held by a view scroll: not at all (a page of rows whose
// lines move through them), by pixels, no further than the last row's bottom
// at the view's bottom (a list with a scroll bar), or by whole rows, as far as
// the last row at the top (a list without one).
enum class RowScroll { Fixed, Pixels, WholeRows };

// What one shown row holds, as a screen reader tells it: its text without the
// list's marks, and what the marks said.
struct RowInfo {
    QString text;
    bool done = false;
    bool review = false;
    bool marker = false;  // the line that divides the backlog from the active part
};

// The row view every row screen is built on (the project list, the item list,
// the viewers, Find). A screen's view derives from its widget base and from
// RowView, and gives what a row shows (rowInfo), where the shown rows lie, which
// one is selected and which page is shown; RowView turns that into the
// accessible list (one list item per shown row: name, selected and focused,
// "done" or "marked for review" as its description, the page as the list's
// description), the events a screen reader follows (focus and selection on a
// move, the children and the page on a page turn, a row's new state after a
// change), the repaint of one row, and the whole text of a row that does not
// fit: as a tooltip under the mouse, or under the selected row a moment after
// the keyboard moved to it.
//
// A view whose rows are all alike (one height, one after the other) lets
// RowView hold them: it says how many there are (setRowTotal), how high one is
// (rowPitch), what one holds (heldRowInfo) and how one is painted
// (paintHeldRow); RowView keeps the selection and the scrolling, turns a
// key into the row it selects (rowAfter), lays the rows out and paints those
// in view (paintHeldRows), and answers the shown rows from them.
class RowView {
public:
    // `self` is the view's widget; `surface` the widget the rows are painted on
    // (a scroll area's viewport), `self` when null.
    explicit RowView(QWidget *self, QWidget *surface = nullptr);
    virtual ~RowView();
    RowView(const RowView &) = delete;
    RowView &operator=(const RowView &) = delete;

    // The rows shown now, counted from the first one shown (the accessible
    // children); their rectangles in the surface's coordinates.
    // Held rows answer them as the rows in view, the page as the rows in view
    // make pages.
    virtual int shownRowCount() const;
    virtual QRect shownRowRect(int index) const;
    virtual RowInfo shownRowInfo(int index) const;
    // The selected shown row, -1 when none is selected or shown.
    virtual int shownSelection() const;
    // The page shown and the last page, from 0; a view without pages has one.
    virtual int shownPage() const;
    virtual int shownLastPage() const;
    // Whether the row's text is cut where it is painted (it ends in an ellipsis).
    virtual bool shownRowCut(int index) const;

    QWidget *rowWidget() const { return self_; }
    QWidget *rowSurface() const { return surface_; }

    // What the rows show was brought up to date: tells a screen reader what
    // changed (the page, the children, a row's text or state, the selection)
    // and, when the selection moved, shows a cut row's whole text after a moment.
    void rowsUpdated();
    // Repaints one row at once, nothing else.
    void repaintRow(int index);

    // A row's text as it is painted in `width` pixels of `font`: whole, or cut
    // with an ellipsis at its end.
    static QString fittedText(const QString &text, const QFont &font, int width);
    static bool textIsCut(const QString &text, const QFont &font, int width);
    // A row's text as it is painted wrapped (at word boundaries, or anywhere in
    // a word too long for a line) into `box`: whole when its lines fit (the
    // last one may be cut below its middle), or the lines that fit, the last
    // one cut with an ellipsis at its end.
    static QString fittedLines(const QString &text, const QFont &font, QSize box);

    // The rows the view holds, counted from 0 over the whole list.
    int rowTotal() const { return rowTotal_; }
    // The rows there are now; a selection past them goes (it is -1 then).
    void setRowTotal(int count);
    // The selected row, -1 when none is.
    int currentRow() const { return currentRow_; }
    // Selects `row` (-1, or any row outside the list, selects none) and
    // scrolls it into view; without a repaint or a word to a screen reader.
    void setCurrentRow(int row);
    // The same, then the surface is repainted (later) and a screen reader told.
    void selectHeldRow(int row);
    // The row a move selects from the selected one, kept inside the list; -1
    // when the list is empty. Without a selection, a move selects the first
    // row (Page Down a page further, End the last).
    int rowAfter(RowMove move) const;
    // The rows that fit into the surface whole, at least one.
    int rowsPerView() const;
    // The first row in view, whole or in part.
    int firstRowInView() const;
    // How far the rows are scrolled, in pixels.
    int rowScrollPixels() const;
    // Scrolls by `rows` rows (up when negative), as far as the rows go.
    void scrollRowsBy(int rows);
    // Scrolls no further than `row` needs to be wholly in view.
    void scrollToRow(int row);
    // The wheel's notches scroll `rowsPerNotch` rows each (a part of a notch
    // is kept for the next turn); true when the rows moved.
    bool wheelScrollsRows(const QWheelEvent *event, int rowsPerNotch);
    // Row `row`'s rectangle in the surface, in view or not, rowWidth() wide.
    QRect heldRowRect(int row) const;
    // The held row at a point of the surface, -1 where none is.
    int heldRowAt(QPoint point) const;
    // Paints the rows in view with paintHeldRow, and `rowsAbove` rows above
    // them (for what a row paints over the one below).
    void paintHeldRows(QPainter &painter, int rowsAbove = 0) const;
    // Where a menu the keyboard opens appears, in global coordinates: at the
    // foot of the selected held row, near the surface's top when none is.
    QPoint keyboardMenuPoint() const;
    // Where the menu a context-menu event asks for appears: the keyboard's at
    // keyboardMenuPoint(), the mouse's at the mouse, once the row under it
    // (selectableRowAt) is selected.
    QPoint contextMenuPoint(const QContextMenuEvent *event);

protected:
    // How the held rows scroll; set once, by the view's constructor.
    void setRowScroll(RowScroll scroll) { scroll_ = scroll; }
    // One held row's height in pixels (the zoom may change it), and its
    // width (the surface's by default).
    virtual int rowPitch() const { return 1; }
    virtual int rowWidth() const;
    // What held row `row` shows, and whether its text is cut.
    virtual RowInfo heldRowInfo(int row) const;
    virtual bool heldRowCut(int row) const;
    // Paints held row `row` into `rect`.
    virtual void paintHeldRow(QPainter &painter, int row, const QRect &rect, bool selected) const;
    // The row the mouse selects at a point of the surface, -1 for none; by
    // default the held row there.
    virtual int selectableRowAt(QPoint point) const { return heldRowAt(point); }
    // Where a view with a scroll bar of its own keeps the scrolling, in
    // pixels; by default RowView keeps it.
    virtual int rowScrollValue() const;
    virtual void setRowScrollValue(int pixels);

private:
    friend class RowViewHelper;
    struct Told {
        RowInfo info;
        bool selected = false;
    };
    void showWholeTextOfSelection();

    QWidget *self_;
    QWidget *surface_;
    RowViewHelper *helper_;
    std::vector<Told> told_;
    int toldPage_ = 0;
    int toldLastPage_ = 0;
    int toldSelection_ = -1;

    RowScroll scroll_ = RowScroll::Fixed;
    int rowTotal_ = 0;
    int currentRow_ = -1;
    int scrolled_ = 0;  // pixels, or whole rows
    int wheelTravel_ = 0;
};

// The RowView a widget is, or null.
RowView *rowViewOf(const QWidget *widget);

// Makes every RowView answer a screen reader with its accessible list
// (rowviewaccessible.cpp); once per process, from the first RowView made.
void installRowViewAccessibility();
