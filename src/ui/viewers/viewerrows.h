#pragma once

#include "store/textfilelines.h"
#include "ui/kit/rowview.h"
#include "ui/viewers/viewerkind.h"
#include "ui/viewers/viewerpaging.h"

#include <QHash>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

class Store;

// The list of a viewer: rowsPerPage rows under the header band, each showing
// the line of the current page at its place, the selected one highlighted.
// The rows hold no text of their own; the keys, the mouse wheel and a click
// move the selection and turn the pages. lastKeyRow is the selected row at
// the last Up or Down release (viewerKeyReleased), kept by the viewers' opener
// from one opening to the next.
class ViewerRows : public QWidget, public RowView {
    Q_OBJECT
public:
    ViewerRows(const ViewerTraits &traits, const Store &store, int &lastKeyRow,
               QWidget *parent = nullptr);

    // The lines shown; without them (no project, or a file that cannot be read)
    // every row is empty. Without a project the keys do nothing.
    void setLines(std::optional<TextFileLines> lines, bool showsProject);
    // The file was read again: its lines are shown on the same page, with the
    // same row selected, as far as the file still reaches.
    void replaceLines(std::optional<TextFileLines> lines);

    // Sets how many rows a page has; when that changes, the page count follows,
    // the page number stays (as far as there are pages) and row 0 is selected.
    void setRowsPerPage(int rowsPerPage);
    // Shows the page that holds line `line`, with its row selected (as soon as
    // the rows per page are known, when that is not yet the case).
    void showLine(int line);

    const ViewerPage &page() const { return page_; }
    int lineCount() const { return lines_ ? lines_->lineCount() : 0; }

    // The row shown at double height, -1 when none.
    int expandedRow() const;
    // Where each shown row lies now, from the list's top (scrolling included).
    std::vector<RowPlace> rowPlaces() const;
    QRect rowRect(int row) const;  // empty when the row is not shown
    int rowAt(QPoint point) const;  // -1 where no row is shown

    int shownRowCount() const override { return lines_ ? page_.rowsShown : 0; }
    QRect shownRowRect(int index) const override { return rowRect(index); }
    RowInfo shownRowInfo(int index) const override;
    int shownSelection() const override;
    int shownPage() const override { return page_.currentPage; }
    int shownLastPage() const override { return page_.lastPage; }
    bool shownRowCut(int index) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QString rowText(int row) const;
    bool isWide(const QString &text) const;
    void countRowsShown();
    void release(ViewerKey key);
    void paintRow(QPainter &painter, const QRect &row, const QString &text, bool selected,
                  bool expanded) const;
    void paintIndicator(QPainter &painter) const;

    const ViewerTraits &traits_;
    const Store &store_;
    int &lastKeyRow_;
    std::optional<TextFileLines> lines_;
    bool showsProject_ = false;
    ViewerPage page_;
    // The keys pressed here, with what each means as it was pressed (Ctrl may
    // come up before End): only their release acts.
    QHash<int, ViewerKey> keysDown_;
    int wheelTravel_ = 0;
    int lineToShow_ = -1;
};
