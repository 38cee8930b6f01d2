#pragma once

#include "ui/kit/rowview.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class GestureTarget;
class RowGestures;

// The list area of the item list screen: a fixed number of rows, each showing
// the line of the current page that the page model gives it. It never scrolls;
// the page model moves the lines through it. It keeps its own selected row, like
// a list view, and hands the input that matters to the screen's gestures.
// The list and the project are the screen's (its store and project).
class ItemRows : public QWidget, public RowView {
    Q_OBJECT
public:
    explicit ItemRows(GestureTarget *screen);

    void setGestures(RowGestures *gestures) { gestures_ = gestures; }

    // The rows are made once, when the screen opens; they never change, only what they show.
    void insertRows(int count);
    int rowCount() const { return rowTotal(); }

    // The width of the one column: the rows' rectangles are this wide.
    void setColumnWidth(int width);
    int columnWidth() const { return columnWidth_; }

    // The row drawn selected, -1 when none.
    int selection() const { return currentRow(); }

    // Selects and focuses row (as the program does it: no page-turn rule runs)
    // and records what the rows show; repaints only when the selection moved.
    void selectRow(int row);
    // The same after the page was computed afresh: the rows are always repainted.
    void showPage(int row);

    QRect rowRect(int row) const { return heldRowRect(row); }
    int rowAt(QPoint point) const;  // -1 outside every row

    // Rows of the current page that show an item.
    bool rowShowsItem(int row) const;

    // Records what the rows show (rowsShown, the selected row's line as the
    // project's currentLine) and repaints them at once.
    void refreshNow();

    // The shown rows are those down to the last one that shows an item.
    int shownRowCount() const override;
    QRect shownRowRect(int index) const override { return rowRect(index); }
    RowInfo shownRowInfo(int index) const override;
    int shownSelection() const override;
    int shownPage() const override;
    int shownLastPage() const override;
    bool shownRowCut(int index) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    int rowPitch() const override;
    int rowWidth() const override { return columnWidth_; }

private:
    struct RowContent {
        int line;
        QString text;
    };
    std::optional<RowContent> rowContent(int row) const;
    QRect textRectOf(const QRect &row) const;
    void recordShownRows() const;
    void paintRow(QPainter &painter, int row, const RowContent &content) const;
    void paintPageIndicator(QPainter &painter, bool activePage) const;

    // A selection the user makes (tap or key): the page model's rule for a row
    // below the items may turn the page.
    void userSelects(int row);
    void longPressed();

    GestureTarget *screen_;
    RowGestures *gestures_ = nullptr;
    int columnWidth_ = 0;

    QTimer longPressTimer_;
    QPoint pressPoint_;
    QPoint pressGlobalPoint_;
    bool leftPressed_ = false;
    bool pressUsedByMenu_ = false;
};
