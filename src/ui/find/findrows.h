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

    // While the files are read for longer than a frame: how much of them,
    // shown where the rows go; -1 once they are read.
    void showReading(int percent);
    int shownReading() const { return reading_; }

    int selection() const { return currentRow(); }
    // Selects row `row` (clamped to the rows there are) and scrolls it into view.
    void select(int row);
    // The keys' moves, as in every row view.
    void move(RowMove move);
    int rowsPerPage() const { return rowsPerView(); }
    int firstShown() const { return firstRowInView(); }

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

signals:
    void activated(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    int rowPitch() const override;
    RowInfo heldRowInfo(int row) const override;
    bool heldRowCut(int row) const override;
    void paintHeldRow(QPainter &painter, int row, const QRect &rect, bool selected) const override;

private:
    const Finder &finder_;
    int pressedRow_ = -1;
    int reading_ = -1;
};
