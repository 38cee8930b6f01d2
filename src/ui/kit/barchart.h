#pragma once

#include <QString>
#include <QWidget>

#include <vector>

// Bars with their numbers, drawn with QPainter in the current style: each
// bar's height is its value against the largest (a value of 0 is no bar, the
// largest fills the drawing's height), its number above it, its label below
// (every labelEvery-th one, so they do not run into each other). Left and
// Right (Home, End) choose a bar; a screen reader reads the chart as a list
// of named values, one item per bar, and follows the chosen one.
class BarChart : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        QString label;  // under the bar
        QString spoken;  // what a screen reader names it
        int value = 0;
    };

    explicit BarChart(QWidget *parent = nullptr);

    void setBars(std::vector<Bar> bars, int labelEvery = 1);
    int barCount() const { return int(bars_.size()); }
    const Bar &bar(int index) const { return bars_[size_t(index)]; }
    // Where bar `index` is drawn, in the chart's own coordinates (empty for a 0).
    QRect barRect(int index) const;
    // The column bar `index` stands in, the whole height of the drawing.
    QRect barColumn(int index) const;
    int chosen() const { return chosen_; }
    void choose(int index);

signals:
    void chosenChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QRect plotArea() const;
    int largest() const;

    std::vector<Bar> bars_;
    int labelEvery_ = 1;
    int chosen_ = -1;
};
