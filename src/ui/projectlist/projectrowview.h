#pragma once

#include "ui/kit/rowscrollarea.h"

#include <QTimer>

#include <vector>

class Store;

// The rows of the project list: one per project record (each carries its
// record index in store's table) or the single "No Projects" row, ScaleY(40)
// high, painted by the rules of the project list, with a scroll bar when they
// do not fit. Single selection by mouse, touch and keys; -1 is "no row selected".
class ProjectRowView : public RowScrollArea {
    Q_OBJECT
public:
    ProjectRowView(const Store &store, QWidget *parent);

    static int rowHeight();

    void deleteAllRows();
    void insertRow(int position, int itemData);
    int rowCount() const { return int(rows_.size()); }
    int itemData(int row) const;

    void setColumnWidth(int width);
    int columnWidth() const { return columnWidth_; }

    int selectedRow() const { return currentRow(); }
    void selectRow(int row) { selectHeldRow(row); }

    // Row `row`'s rectangle in the viewport: x from 0 to the column width.
    QRect rowRect(int row) const { return heldRowRect(row); }
    int rowAt(QPoint viewportPoint) const { return heldRowAt(viewportPoint); }

    // The scroll range follows the rows, and every row is painted anew.
    void refresh();

    // Every row is shown to a screen reader, scrolled into view or not.
    int shownRowCount() const override { return rowCount(); }
    QRect shownRowRect(int index) const override { return rowRect(index); }
    RowInfo shownRowInfo(int index) const override;
    int shownSelection() const override { return currentRow(); }
    int shownPage() const override { return 0; }
    int shownLastPage() const override { return 0; }
    bool shownRowCut(int index) const override { return heldRowCut(index); }

signals:
    void rowClicked(int row);
    void rowActivated(int row);
    void rowMenuRequested(QPoint globalPoint);
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    int rowPitch() const override { return rowHeight(); }
    int rowWidth() const override { return columnWidth_; }
    RowInfo heldRowInfo(int row) const override;
    bool heldRowCut(int row) const override;
    void paintHeldRow(QPainter &painter, int row, const QRect &rect, bool selected) const override;

private:
    QRect textRectOf(const QRect &row) const;
    void paintProjectRow(QPainter &painter, const QRect &r, int project, bool selected) const;
    void paintNoProjectsRow(QPainter &painter, QRect r, bool selected) const;
    void longPressed();

    const Store &store_;
    std::vector<int> rows_;
    int columnWidth_ = 0;
    int pressedRow_ = -1;
    QPoint pressPoint_;
    QTimer longPress_;
    bool longPressFired_ = false;
};
