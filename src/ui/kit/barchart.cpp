/*
 * Draws a row of value bars that can be walked with keys or mouse, and describes the same bars to
 * screen readers through Qt's accessibility layer. Bars come in through setBars(), and keys and
 * clicks both go through choose(), which repaints and emits chosenChanged(). Painting, hit testing
 * and the accessible items all take their geometry from barColumn(), so a bar is clicked and
 * announced where it is drawn. The accessible classes hold no bar data of their own and read the
 * chart again at each query.
 */
#include "ui/kit/barchart.h"

#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/listaccessible.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Room in design units: the numbers above the bars (two rows of them, for
// numbers lifted over a neighbour's) and the labels below them.
constexpr int NumberUnits = 12;
constexpr int NumberRows = 2;
constexpr int LabelUnits = 16;
constexpr int GapUnits = 2;
constexpr double NumberPoints = 7.5;

// Gives null for a null object or one that is not a BarChart.
BarChart *chartOf(QObject *object)
{
    return qobject_cast<BarChart *>(object);
}

// One bar as a screen reader has it: named by what it stands for, its value its number.
class BarAccessible : public ListItemAccessible, public QAccessibleValueInterface {
public:
    using ListItemAccessible::ListItemAccessible;

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return chart()->bar(index()).spoken;
        if (t == QAccessible::Value)
            return QString::number(chart()->bar(index()).value);
        return {};
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = ListItemAccessible::state();
        // A visible bar is reported as read-only, matching setCurrentValue(), which ignores what
        // it is given.
        state.readOnly = !state.invisible;
        return state;
    }
    // The cast matters because the value interface is a second base class, whose address differs
    // from that of the object. Null tells Qt that an interface is not offered.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this)
                                                   : nullptr;
    }

    QVariant currentValue() const override
    {
        return isValid() ? QVariant(chart()->bar(index()).value) : QVariant();
    }
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override
    {
        // The search starts at 0, so a missing or empty chart, or one holding only negative
        // values, reports 0. That keeps the maximum from falling below minimumValue().
        const BarChart *chart = this->chart();
        int largest = 0;
        for (int i = 0; chart && i < chart->barCount(); ++i)
            largest = std::max(largest, chart->bar(i).value);
        return largest;
    }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    BarChart *chart() const { return chartOf(widget()); }
};

// The chart as a screen reader has it: a chart holding one item per bar.
class BarChartAccessible : public ListAccessible {
public:
    explicit BarChartAccessible(QWidget *widget) : ListAccessible(widget, QAccessible::Chart) { }

    int childCount() const override { return chart() ? chart()->barCount() : 0; }
    const QWidget *itemSurface() const override { return chart(); }
    QRect itemRect(int index) const override { return chart()->barColumn(index); }
    int currentItem() const override { return chart() ? chart()->chosen() : -1; }

protected:
    QAccessibleInterface *newItem(int index) const override
    {
        return new BarAccessible(widget(), index);
    }

private:
    BarChart *chart() const { return chartOf(widget()); }
};

// Qt asks with the class name of the object and then with those of its base classes, so a subclass
// of BarChart is served too. Null leaves the object to other factories.
QAccessibleInterface *barChartFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("BarChart") && object && object->isWidgetType())
        return new BarChartAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

}  // namespace

BarChart::BarChart(QWidget *parent) : QWidget(parent)
{
    // The static's initialiser runs once, in the first chart made, so further charts do not
    // install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(barChartFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before painting, so paintEvent() has to fill the whole
    // widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BarChart::setBars(std::vector<Bar> bars, int labelEvery)
{
    bars_ = std::move(bars);
    // At least 1, because paintEvent() steps through the labels by this amount and would never
    // finish with a step of 0.
    labelEvery_ = std::max(1, labelEvery);
    chosen_ = bars_.empty() ? -1 : int(bars_.size()) - 1;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
    // Emitted even when the index is the same as before, since the bar behind it may have changed;
    // -1 says there are no bars.
    emit chosenChanged(chosen_);
}

void BarChart::choose(int index)
{
    // Without bars the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (bars_.empty())
        return;
    index = std::clamp(index, 0, barCount() - 1);
    if (index == chosen_)
        return;
    chosen_ = index;
    update();
    // An unfocused chart stays silent here; focusInEvent() announces the chosen bar once focus
    // arrives.
    if (QAccessible::isActive() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
    emit chosenChanged(chosen_);
}

QRect BarChart::plotArea() const
{
    return rect().adjusted(ScaleX(GapUnits), ScaleY(NumberRows * NumberUnits), -ScaleX(GapUnits),
                           -ScaleY(LabelUnits));
}

int BarChart::largest() const
{
    int most = 0;
    for (const Bar &bar : bars_)
        most = std::max(most, bar.value);
    return most;
}

QRect BarChart::barColumn(int index) const
{
    const QRect plot = plotArea();
    if (bars_.empty() || plot.width() <= 0)
        return {};
    // Both edges are computed from the full width, so neighbours share an edge and rounding never
    // adds up. A plot 100 pixels wide with 7 bars has edges at 0, 14, 28, 42, 57, 71, 85 and 100
    // from its left.
    const int left = plot.left() + int(qint64(plot.width()) * index / barCount());
    const int right = plot.left() + int(qint64(plot.width()) * (index + 1) / barCount());
    return QRect(left, 0, right - left, height());
}

QRect BarChart::barRect(int index) const
{
    const QRect plot = plotArea();
    const int most = largest();
    if (index < 0 || index >= barCount() || most <= 0 || bar(index).value <= 0)
        return {};
    const QRect column = barColumn(index);
    // A fifth of the column stays free, split over both sides: a column of 20 gives a gap of 4 and
    // a bar 16 wide, 2 pixels in.
    const int gap = std::max(1, column.width() / 5);
    // Adding half of the largest value rounds to the nearest pixel: in a plot 100 high, 2 against
    // 3 gives (200 + 1) / 3 = 67. A tiny positive value still gets one pixel.
    const int barHeight =
        std::max(1, int((qint64(plot.height()) * bar(index).value + most / 2) / most));
    return QRect(column.left() + gap / 2, plot.bottom() + 1 - barHeight,
                 std::max(1, column.width() - gap), barHeight);
}

void BarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Palette &palette = currentPalette();
    painter.fillRect(rect(), windowBackground());
    const QRect plot = plotArea();
    fillPenLine(painter, plot.left(), plot.right() + 1, plot.bottom() + 1, 1, palette.headerTop);
    // Bars are painted in a pass of their own, so a number lifted over its neighbour is not
    // covered by a bar painted later.
    for (int index = 0; index < barCount(); ++index) {
        const QRect column = barColumn(index);
        const bool isChosen = index == chosen_;
        if (isChosen && hasFocus())
            painter.fillRect(QRect(column.left(), plot.top(), column.width(), plot.height()),
                             selectionBackground());
        const QRect barArea = barRect(index);
        if (!barArea.isEmpty())
            painter.fillRect(barArea, opaque(isChosen ? palette.text : palette.statsText));
    }

    // Each number stands over its bar; one that would run into the number
    // before it is lifted over that one, so every number can be read.
    const QFont numberFont = tahomaFont(NumberPoints);
    painter.setFont(numberFont);
    const QFontMetrics numberMetrics(numberFont);
    const int numberHeight = numberMetrics.height();
    QRect before;
    for (int index = 0; index < barCount(); ++index) {
        // A bar of 0 shows its number only while chosen; having no rectangle, it puts the number
        // at the foot of the plot.
        if (bar(index).value <= 0 && index != chosen_)
            continue;
        const QRect column = barColumn(index);
        const QRect barArea = barRect(index);
        const QString number = QString::number(bar(index).value);
        const int width = numberMetrics.horizontalAdvance(number) + 2;
        const int bottom = barArea.isEmpty() ? plot.bottom() : barArea.top() - 1;
        QRect place(column.center().x() - width / 2, bottom - numberHeight + 1, width,
                    numberHeight);
        if (place.intersects(before))
            place.moveBottom(before.top() - 1);
        // The chosen bar's number stands on the highlight.
        painter.setPen(index == chosen_ && hasFocus() ? selectionText()
                                                      : opaque(palette.statsText));
        painter.drawText(place, Qt::AlignCenter, number);
        before = place;
    }

    // The labels, every labelEvery-th bar counted back from the last, spaced
    // further apart where they would not fit.
    painter.setFont(fonts().statsFont);
    painter.setPen(opaque(palette.text));
    const QFontMetrics labelMetrics(fonts().statsFont);
    int widest = 0;
    for (const Bar &each : bars_)
        widest = std::max(widest, labelMetrics.horizontalAdvance(each.label));
    const int columnWidth = barCount() > 0 ? plot.width() / barCount() : 0;
    int every = labelEvery_;
    // The step grows in multiples of labelEvery_ until the widest label fits. With columns of 10
    // pixels, labels needing 42 and a step of 2, it goes 2, 4, 6, as 60 is the first to suffice.
    // At the bar count it stops, leaving just the last bar labelled.
    while (columnWidth > 0 && every < barCount() && every * columnWidth < widest + ScaleX(4))
        every += labelEvery_;
    for (int index = barCount() - 1; index >= 0; index -= every) {
        const QRect column = barColumn(index);
        QRect label(column.center().x() - widest / 2 - 1, plot.bottom() + ScaleY(GapUnits),
                    widest + 2, ScaleY(LabelUnits));
        // The first and last keep inside the chart.
        label.moveLeft(std::clamp(label.left(), 0, std::max(0, width() - label.width())));
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, bar(index).label);
    }
}

// The steps may run past either end, because choose() clamps them.
void BarChart::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        choose(chosen_ - 1);
        return;
    case Qt::Key_Right:
        choose(chosen_ + 1);
        return;
    case Qt::Key_Home:
        choose(0);
        return;
    case Qt::Key_End:
        choose(barCount() - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void BarChart::mousePressEvent(QMouseEvent *event)
{
    for (int index = 0; index < barCount(); ++index) {
        if (barColumn(index).contains(event->position().toPoint())) {
            // Focus comes first, since choose() tells a screen reader of the change only while the
            // chart has it.
            setFocus(Qt::MouseFocusReason);
            choose(index);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void BarChart::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The highlight behind the chosen bar is drawn only with focus, so gaining it needs a repaint.
    update();
    if (QAccessible::isActive() && chosen_ >= 0) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(chosen_);
        QAccessible::updateAccessibility(&focus);
    }
}
