#pragma once

#include "ui/kit/rowview.h"

#include <QRect>
#include <QString>
#include <QWidget>

class Finder;

// The lines Find found, as rows like the project list's: the line's text with
// what matched highlighted (done lines struck through, lines marked for
// review on their box, as the item list shows them), and under it where the
// line lies: the project's name and "list", "archive" or the history line's
// date. The rows never take the focus (the field keeps it); they scroll so
// that the selected row is in view.
class FindRows : public QWidget, public RowView {
    Q_OBJECT
public:
    explicit FindRows(const Finder &finder, QWidget *parent = nullptr);

    // The results changed: the first row is selected, at the top.
    void resultsChanged();
    // The same lines read again: the selection stays where it was, as far as
    // there are rows.
    void resultsRefreshed();

    int selection() const { return selection_; }
    // Selects row `row` (clamped to the rows there are) and scrolls it into view.
    void select(int row);
    void moveBy(int rows);
    int rowsPerPage() const;
    int firstShown() const { return top_; }

    QRect rowRect(int row) const;  // empty when the row is not in view
    int rowAt(QPoint point) const;  // -1 where no row is

    // The row's two lines as it shows them.
    struct RowTexts {
        QString text;  // the line without its marks (and a history line's stamp)
        QString place;
        bool done = false;
        bool review = false;
    };
    RowTexts rowTexts(int row) const;

    // The rows in view, from the first one shown.
    int shownRowCount() const override;
    QRect shownRowRect(int index) const override { return rowRect(top_ + index); }
    RowInfo shownRowInfo(int index) const override;
    int shownSelection() const override;
    int shownPage() const override { return top_ / rowsPerPage(); }
    int shownLastPage() const override;
    bool shownRowCut(int index) const override;

signals:
    void activated(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintRow(QPainter &painter, int row, const QRect &rect) const;
    void keepSelectionInView();

    const Finder &finder_;
    int selection_ = -1;
    int top_ = 0;
    int pressedRow_ = -1;
    int wheelTravel_ = 0;
};
