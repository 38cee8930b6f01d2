#pragma once

#include "store/statistics.h"
#include "ui/kit/screen.h"

#include <QTimer>

#include <atomic>
#include <memory>

class BarChart;
class QThread;
class Store;

// The Statistics screen: completions per day for the last 30 days, or per
// week for the last 26, as bars with their numbers, and the open, completed
// and archived totals, of every project or of one. The files are counted on
// a thread of their own as the screen opens; when that takes longer than a
// frame, it shows how far it got. Tab (or the right soft key) switches
// between days and weeks, D and W choose one, Left and Right go from bar to
// bar, Escape and "Done" go back.
class StatsScreen : public Screen {
    Q_OBJECT
public:
    enum class By { Day, Week };

    // key: the project's key; empty for every project.
    StatsScreen(Store &store, const QString &key, QWidget *parent = nullptr);
    ~StatsScreen() override;

    QString windowName() const override;
    SoftKey leftSoftKey() const override { return doneSoftKey(QStringLiteral("Esc")); }
    SoftKey rightSoftKey() const override;
    void command(int id) override;

    By by() const { return by_; }
    void showBy(By by);
    bool isCounted() const { return counted_; }
    bool showsProgress() const { return progressShown_; }
    const CompletionStats &figures() const { return stats_; }
    BarChart *chart() const { return chart_; }
    // The totals in one line, as a screen reader hears them (the screen's description).
    QString totalsText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void countingEnded();
    void fillChart();
    QString title() const;

    QString name_;  // empty: every project
    StatsSources sources_;
    CompletionStats stats_;
    std::shared_ptr<CompletionStats> result_;
    std::shared_ptr<std::atomic<int>> done_;
    QThread *counter_ = nullptr;
    QTimer progress_;
    bool counted_ = false;
    bool progressShown_ = false;
    By by_ = By::Day;
    BarChart *chart_;
};
