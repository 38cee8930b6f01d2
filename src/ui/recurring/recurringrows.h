#pragma once

#include "store/recurring.h"
#include "ui/kit/rowscrollarea.h"

#include <vector>

// The period in words, "Every week on Mon, Wed" or "Every 10 days", in the
// current language.
QString recurringPeriodWords(const RecurringPeriod &period);

// The rows of the recurring list: one per readable item, its text over its
// period in words, ScaleY(40) high as a project row, with a scroll bar when
// they do not fit; a single "No recurring items" row when there are none.
// Single selection by mouse and keys; the held RowView keeps it.
class RecurringRows : public RowScrollArea {
    Q_OBJECT
public:
    explicit RecurringRows(QWidget *parent);

    static int rowHeight();

    // The items shown (unread lines are kept in the file, never shown); the
    // selection stays on its row as far as there is one.
    void setItems(const std::vector<RecurringItem> &items);
    int itemCount() const { return int(items_.size()); }
    const RecurringItem *item(int row) const;

    int selectedRow() const { return currentRow(); }
    void selectRow(int row) { selectHeldRow(row); }
    QRect rowRect(int row) const { return heldRowRect(row); }
    int rowAt(QPoint viewportPoint) const { return heldRowAt(viewportPoint); }

    int shownRowCount() const override { return rowTotal(); }
    QRect shownRowRect(int index) const override { return rowRect(index); }
    RowInfo shownRowInfo(int index) const override { return heldRowInfo(index); }
    int shownSelection() const override { return currentRow(); }
    int shownPage() const override { return 0; }
    int shownLastPage() const override { return 0; }
    bool shownRowCut(int index) const override { return heldRowCut(index); }

signals:
    void rowActivated(int row);  // Return, Enter or a double click: change it
    void addRequested();  // Insert
    void removeRequested();  // Delete
    void menuRequested(QPoint globalPoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    int rowPitch() const override { return rowHeight(); }
    RowInfo heldRowInfo(int row) const override;
    bool heldRowCut(int row) const override;
    void paintHeldRow(QPainter &painter, int row, const QRect &rect, bool selected) const override;
    // The "No recurring items" row is never selected.
    int selectableRowAt(QPoint point) const override;

private:
    QRect textRectOf(const QRect &row) const;

    std::vector<RecurringItem> items_;
};
