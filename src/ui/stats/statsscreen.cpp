/*
 * Counts completions on a worker thread and shows them as a bar chart under a row of totals. The
 * constructor gathers the sources and starts the thread together with a progress timer. The worker
 * writes to an object it shares with the screen and ticks a shared atomic counter as it goes. When
 * the thread finishes, countingEnded() copies the figures into stats_ and sets counted_; until
 * then fillChart() does nothing and paintEvent() draws a progress bar or nothing below the
 * heading. Switching between days and weeks only refills the chart from stats_, without a new
 * count.
 */
#include "ui/stats/statsscreen.h"

#include "core/clock.h"
#include "i18n/statstexts.h"
#include "store/store.h"
#include "ui/kit/barchart.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QThread>

namespace {

// Must differ from the numbers in ScreenCommand, because command() receives both kinds.
constexpr int CommandSwitch = 401;

// The rows below the header band, in design units.
constexpr int NameTopUnits = 30;
constexpr int LineUnits = 18;
constexpr int TotalsUnits = 30;
// The heading takes 30 to 48 and the totals 48 to 78, which leaves 4 units free above the chart.
constexpr int ChartTopUnits = 82;
constexpr int MarginUnits = 4;
constexpr int ProgressUnits = 10;

// A frame: counting that ends within it shows no progress at all.
constexpr int FrameMs = 16;
constexpr int ProgressRepaintMs = 50;

}  // namespace

StatsScreen::StatsScreen(Store &store, const QString &key, QWidget *parent)
    : Screen(parent), sources_(statsSources(store, key)),
      result_(std::make_shared<CompletionStats>()), done_(std::make_shared<std::atomic<int>>(0)),
      chart_(new BarChart(this))
{
    setObjectName(QStringLiteral("statsScreen"));
    // Qt no longer erases the background, so paintEvent() has to fill the whole screen itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    chart_->setObjectName(QStringLiteral("statsChart"));
    chart_->hide();
    setFocusProxy(chart_);
    // A key that yields no project leaves name_ empty, and the title then reads as it does for all
    // projects.
    if (!key.isEmpty() && !sources_.projects.empty())
        name_ = sources_.projects.front().name;
    setAccessibleName(title());

    // The day is read once, so the worker and the screen agree on it even when midnight passes
    // during the count.
    const QDate today = localNow().date();
    stats_.today = today;
    // The closure holds its own copy of the sources and a share of both result objects, so the
    // worker touches no member of the screen.
    counter_ = QThread::create([sources = sources_, today, result = result_, done = done_] {
        *result = countStatistics(sources, today, done.get());
    });
    // The signal comes from the worker thread but the screen lives in the interface thread, so Qt
    // queues the call. countingEnded() therefore reads the result only after the worker has
    // written it. Connecting before start() makes sure a very short count is not missed.
    connect(counter_, &QThread::finished, this, &StatsScreen::countingEnded);
    progress_.setInterval(FrameMs);
    connect(&progress_, &QTimer::timeout, this, [this] {
        // The first tick comes after one frame and turns the progress display on; later ticks only
        // repaint it, at the slower interval.
        progressShown_ = true;
        progress_.setInterval(ProgressRepaintMs);
        update();
    });
    progress_.start();
    counter_->start();
}

StatsScreen::~StatsScreen()
{
    // The count reads only its own copies of the paths; it is waited for so
    // that no thread outlives the screen.
    counter_->wait();
    // The thread has no parent, so the screen must delete it, and only after the wait, since
    // destroying a running QThread aborts the program. A call to countingEnded() still in the
    // queue is dropped with its receiver.
    delete counter_;
}

QString StatsScreen::title() const
{
    // Both values go into one arg() call, so a project name that itself contains "%1" is left as
    // it is.
    return name_.isEmpty()
        ? statsText(StatsText::Statistics)
        : QStringLiteral("%1 \u2014 %2").arg(statsText(StatsText::Statistics), name_);
}

QString StatsScreen::windowName() const
{
    return title();
}

Screen::SoftKey StatsScreen::rightSoftKey() const
{
    // The key names the view it leads to, not the one shown; showBy() emits softKeysChanged()
    // after by_ has changed so that the new text is read.
    return SoftKey {statsText(by_ == By::Day ? StatsText::Weeks : StatsText::Days), CommandSwitch,
                    nullptr, QStringLiteral("Tab")};
}

void StatsScreen::command(int id)
{
    if (id == CommandSwitch) {
        showBy(by_ == By::Day ? By::Week : By::Day);
        return;
    }
    Screen::command(id);
}

// May be called while the count still runs: by_ is remembered, and countingEnded() fills the chart
// for it later.
void StatsScreen::showBy(By by)
{
    if (by == by_)
        return;
    by_ = by;
    fillChart();
    emit softKeysChanged();
    update();
}

void StatsScreen::countingEnded()
{
    progress_.stop();
    stats_ = *result_;
    // Set before fillChart(), which returns at once without it.
    counted_ = true;
    progressShown_ = false;
    fillChart();
    setAccessibleDescription(totalsText());
    // Shown before it is given the focus, since a hidden widget cannot hold it.
    chart_->show();
    chart_->setFocus(Qt::OtherFocusReason);
    update();
}

void StatsScreen::fillChart()
{
    if (!counted_)
        return;
    std::vector<BarChart::Bar> bars;
    if (by_ == By::Day) {
        for (int i = 0; i < StatsDays; ++i) {
            const QDate day = stats_.firstDay().addDays(i);
            const int value = stats_.perDay[size_t(i)];
            bars.push_back({QString::number(day.day()),
                            statsText(StatsText::DayBar).arg(statsLongDate(day)).arg(value),
                            value});
        }
        chart_->setAccessibleName(statsText(StatsText::DaysChart));
        chart_->setBars(std::move(bars), 7);
    } else {
        for (int i = 0; i < StatsWeeks; ++i) {
            // Bars run from the oldest week to the newest; bar 3 starts 21 days after the first
            // week.
            const QDate monday = stats_.firstWeek().addDays(7 * i);
            const int value = stats_.perWeek[size_t(i)];
            bars.push_back({statsShortDate(monday),
                            statsText(StatsText::WeekBar).arg(statsLongDate(monday)).arg(value),
                            value});
        }
        chart_->setAccessibleName(statsText(StatsText::WeeksChart));
        chart_->setBars(std::move(bars), 4);
    }
}

QString StatsScreen::totalsText() const
{
    // Each arg() replaces the lowest marker left, so the order of the calls is the order of the
    // text: label, number, label, number.
    return QStringLiteral("%1 %2 \u00B7 %3 %4 \u00B7 %5 %6")
        .arg(statsText(StatsText::Open))
        .arg(stats_.open)
        .arg(statsText(StatsText::Completed))
        .arg(stats_.completed)
        .arg(statsText(StatsText::Archived))
        .arg(stats_.archived);
}

void StatsScreen::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    // A QRect built from two corners includes both, hence the "- 1". At a width of 240 with a
    // margin of 4 pixels, the chart covers columns 4 to 235 and leaves 4 free on each side.
    chart_->setGeometry(
        QRect(QPoint(ScaleX(MarginUnits), ScaleY(ChartTopUnits)),
              QPoint(width() - 1 - ScaleX(MarginUnits), height() - 1 - ScaleY(MarginUnits))));
}

void StatsScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Palette &palette = currentPalette();
    painter.fillRect(rect(), windowBackground());
    paintHeaderBand(painter, width(), width(), title(), HeaderBandUnits, HeaderButtonNone,
                    HeaderButtonNone);
    const int left = ScaleX(MarginUnits);
    const int lineWidth = width() - 2 * left;
    QRect line(left, ScaleY(NameTopUnits), lineWidth, ScaleY(LineUnits));
    painter.setFont(fonts().itemFont);
    painter.setPen(opaque(palette.text));
    const QString what = statsText(by_ == By::Day ? StatsText::DaysChart : StatsText::WeeksChart);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(fonts().itemFont).elidedText(what, Qt::ElideRight, lineWidth));
    line.translate(0, ScaleY(LineUnits));
    painter.setFont(fonts().statsFont);
    if (counted_) {
        // The three totals side by side, each its label over its number.
        const std::pair<StatsText, qint64> totals[] = {{StatsText::Open, stats_.open},
                                                       {StatsText::Completed, stats_.completed},
                                                       {StatsText::Archived, stats_.archived}};
        // The division drops the remainder: 232 pixels give cells of 77, with one pixel left over
        // at the right.
        const int cell = lineWidth / 3;
        const QFontMetrics metrics(fonts().statsFont);
        for (int i = 0; i < 3; ++i) {
            const QRect place(left + i * cell, line.top(), cell, ScaleY(TotalsUnits));
            painter.setPen(opaque(palette.text));
            painter.drawText(place, Qt::AlignHCenter | Qt::AlignTop,
                             metrics.elidedText(statsText(totals[i].first), Qt::ElideRight, cell));
            painter.setPen(opaque(palette.statsText));
            painter.drawText(place, Qt::AlignHCenter | Qt::AlignBottom,
                             QString::number(totals[i].second));
        }
        return;
    }
    // Before the first timer tick the area stays empty, so a quick count does not flash a progress
    // bar.
    if (!progressShown_)
        return;
    painter.setPen(opaque(palette.statsText));
    const int total = int(sources_.projects.size());
    // Capped at the total, so that the bar cannot run out of its frame.
    const int done = std::min(total, done_->load());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     statsText(StatsText::Counting).arg(done).arg(total));
    const QRect bar(left, ScaleY(ChartTopUnits), lineWidth, ScaleY(ProgressUnits));
    painter.setPen(opaque(palette.text));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel past the rectangle's width and height, so both are
    // reduced by one.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    // Without projects there is nothing to divide by. Multiplying first keeps the fraction: 3 of
    // 12 on a bar of 232 pixels fills 58.
    if (total > 0)
        painter.fillRect(QRect(bar.left(), bar.top(), bar.width() * done / total, bar.height()),
                         opaque(palette.statsText));
}

void StatsScreen::keyPressEvent(QKeyEvent *event)
{
    // Only the bare letter counts; with Ctrl or another modifier the key goes on to Screen.
    if (event->key() == Qt::Key_D && event->modifiers() == Qt::NoModifier) {
        showBy(By::Day);
        return;
    }
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::NoModifier) {
        showBy(By::Week);
        return;
    }
    Screen::keyPressEvent(event);
}

// Tab and Shift+Tab switch between days and weeks; the chart keeps the focus.
bool StatsScreen::focusNextPrevChild(bool)
{
    // With just two views the direction makes no difference. Returning true tells Qt that Tab has
    // been dealt with.
    command(CommandSwitch);
    return true;
}
