#pragma once

#include <QRect>
#include <QString>

#include <vector>

class QFont;
class QPainter;
class QWidget;
class RowViewHelper;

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
    virtual int shownRowCount() const = 0;
    virtual QRect shownRowRect(int index) const = 0;
    virtual RowInfo shownRowInfo(int index) const = 0;
    // The selected shown row, -1 when none is selected or shown.
    virtual int shownSelection() const = 0;
    // The page shown and the last page, from 0; a view without pages has one.
    virtual int shownPage() const { return 0; }
    virtual int shownLastPage() const { return 0; }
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
};

// The RowView a widget is, or null.
RowView *rowViewOf(const QWidget *widget);

// Makes every RowView answer a screen reader with its accessible list
// (rowviewaccessible.cpp); once per process, from the first RowView made.
void installRowViewAccessibility();
