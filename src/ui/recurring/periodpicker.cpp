/*
 * Edits one recurring period through a combo box whose index is the RecurringEvery value, seven
 * weekday boxes and one spin box shared by the two numbered kinds. The constructor builds the
 * controls from the starting period; kindChanged() then shows and fills those that fit the chosen
 * kind and has layOut() place them. While the spin box serves one numbered kind, the number of the
 * other waits in dayOfMonth_ or days_. period() reads the live controls, and command() refuses to
 * confirm a week with no day ticked.
 */
#include "ui/recurring/periodpicker.h"

#include "i18n/recurringtexts.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>

namespace {

constexpr int MarginUnits = 10;
constexpr int FieldUnits = 26;
constexpr int GapUnits = 6;

// The program's white or black on a platform control, which keeps only its behaviour.
void colourIn(QWidget *widget)
{
    QPalette colours = widget->palette();
    const QColor text = QColor::fromRgba(currentPalette().text);
    colours.setColor(QPalette::Window, windowBackground());
    colours.setColor(QPalette::Base, windowBackground());
    colours.setColor(QPalette::Button, windowBackground());
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::ButtonText, text);
    colours.setColor(QPalette::Highlight, selectionBackground());
    colours.setColor(QPalette::HighlightedText, selectionText());
    widget->setPalette(colours);
    widget->setFont(tahomaFont(10));
}

}  // namespace

PeriodPicker::PeriodPicker(const RecurringPeriod &start, QWidget *parent)
    : Screen(parent), kind_(new QComboBox(this)), fieldName_(new QLabel(this)),
      number_(new QSpinBox(this))
{
    setObjectName(QStringLiteral("periodPicker"));
    // paintEvent() fills the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    kind_->setObjectName(QStringLiteral("periodKind"));
    // The entries must stand in the order of the RecurringEvery values, as period() and
    // kindChanged() cast the index straight to that enum.
    kind_->addItem(recurringText(RecurringText::KindDay));
    kind_->addItem(recurringText(RecurringText::KindWeek));
    kind_->addItem(recurringText(RecurringText::KindMonth));
    kind_->addItem(recurringText(RecurringText::KindDays));
    kind_->setAccessibleName(recurringText(RecurringText::Repeat));
    // Over AT-SPI a combo box's name is its current choice, and a screen
    // reader names the box by the label it is the buddy of: this one, never
    // shown, as the header band paints the same word.
    auto *kindName = new QLabel(recurringText(RecurringText::Repeat), this);
    kindName->setObjectName(QStringLiteral("periodKindName"));
    kindName->setBuddy(kind_);
    kindName->hide();
    colourIn(kind_);
    colourIn(fieldName_);
    for (int day = 1; day <= 7; ++day) {
        auto *box = new QCheckBox(weekdayName(day, true), this);
        box->setObjectName(QStringLiteral("weekday%1").arg(day));
        box->setAccessibleName(weekdayName(day, false));
        // Day 1 is Monday and uses bit 0, so Wednesday, day 3, is tested with 1u << 2 = 4. Unless
        // the start is weekly, all boxes begin unticked.
        box->setChecked(start.every == RecurringEvery::Week &&
                        (start.weekdays & (1u << (day - 1))));
        colourIn(box);
        // The box itself stays white with a black tick, seen on either style's background.
        QPalette tick = box->palette();
        tick.setColor(QPalette::Base, Qt::white);
        tick.setColor(QPalette::Text, Qt::black);
        box->setPalette(tick);
        weekdays_[size_t(day - 1)] = box;
    }
    number_->setObjectName(QStringLiteral("periodNumber"));
    colourIn(number_);
    fieldName_->setBuddy(number_);
    // Only the number of the starting kind is taken over; the other keeps its default, 1 for the
    // day of the month or 2 for the days.
    if (start.every == RecurringEvery::Month)
        dayOfMonth_ = start.dayOfMonth;
    if (start.every == RecurringEvery::Days)
        days_ = start.days;
    // kindChanged() is called by hand after this: the signal is not connected yet, and a starting
    // index of 0 would send none anyway, as the combo box has stood there since its first entry
    // was added.
    kind_->setCurrentIndex(int(start.every));
    kindChanged();
    // The combo box already has the new index here, but shownKind_ still names the kind being left
    // until kindChanged() updates it. The number must therefore be put away before that call,
    // which refills the spin box.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        // The number of the kind left is kept, in case the user comes back to it.
        if (shownKind_ == RecurringEvery::Month)
            dayOfMonth_ = number_->value();
        else if (shownKind_ == RecurringEvery::Days)
            days_ = number_->value();
        kindChanged();
    });
    setFocusProxy(kind_);
}

Screen::SoftKey PeriodPicker::leftSoftKey() const
{
    return doneSoftKey();
}

QString PeriodPicker::windowName() const
{
    return recurringText(RecurringText::Repeat);
}

void PeriodPicker::command(int id)
{
    if (isFinished())
        return;
    if (id == CommandOk || id == CommandDone) {
        // With no day ticked the screen stays open and the focus goes to the Monday box. Otherwise
        // both commands finish with CommandOk, so a caller has one result to test for.
        if (period().every == RecurringEvery::Week && period().weekdays == 0) {
            weekdays_[0]->setFocus(Qt::OtherFocusReason);
            return;
        }
        finish(CommandOk);
        return;
    }
    Screen::command(id);
}

RecurringPeriod PeriodPicker::period() const
{
    RecurringPeriod period;
    period.every = RecurringEvery(kind_->currentIndex());
    // Only the field that belongs to the kind is filled, so a tick or number left over from
    // another kind does not get into the result.
    switch (period.every) {
    case RecurringEvery::Day:
        break;
    case RecurringEvery::Week:
        // Here the days count from 0, so Monday and Wednesday ticked give 1 | 4 = 5.
        for (int day = 0; day < 7; ++day) {
            if (weekdays_[size_t(day)]->isChecked())
                period.weekdays |= uint8_t(1u << day);
        }
        break;
    case RecurringEvery::Month:
        period.dayOfMonth = number_->value();
        break;
    case RecurringEvery::Days:
        period.days = number_->value();
        break;
    }
    return period;
}

void PeriodPicker::kindChanged()
{
    const auto every = RecurringEvery(kind_->currentIndex());
    shownKind_ = every;
    for (QCheckBox *box : weekdays_)
        box->setVisible(every == RecurringEvery::Week);
    const bool numbered = every == RecurringEvery::Month || every == RecurringEvery::Days;
    number_->setVisible(numbered);
    fieldName_->setVisible(numbered || every == RecurringEvery::Week);
    if (every == RecurringEvery::Month) {
        // The range comes before the value, as QSpinBox clamps a value to the range in force: with
        // the days range still set, a 1 would turn into 2.
        number_->setRange(1, 31);
        number_->setValue(dayOfMonth_);
        fieldName_->setText(recurringText(RecurringText::DayOfMonth));
    } else if (every == RecurringEvery::Days) {
        number_->setRange(2, MaxRecurringDays);
        number_->setValue(std::max(2, days_));
        fieldName_->setText(recurringText(RecurringText::NumberOfDays));
    } else {
        fieldName_->setText(recurringText(RecurringText::Weekdays));
    }
    number_->setAccessibleName(fieldName_->text());
    layOut();
}

void PeriodPicker::layOut()
{
    // Hidden controls are placed too. The number field and the weekday grid start at the same top,
    // which works because kindChanged() never shows both at once.
    const int margin = ScaleX(MarginUnits);
    const int field = ScaleY(FieldUnits);
    const int gap = ScaleY(GapUnits);
    const int width = std::max(0, this->width() - 2 * margin);
    int top = headerBandHeight() + gap;
    kind_->setGeometry(margin, top, width, field);
    top += field + gap;
    fieldName_->setGeometry(margin, top, width, field);
    top += field;
    number_->setGeometry(margin, top, std::min(width, ScaleX(100)), field);
    // The weekdays in two columns: Monday to Thursday, Friday to Sunday.
    const int column = width / 2;
    for (int day = 0; day < 7; ++day) {
        // Friday, day 4, lands in column 1, row 0, and Sunday, day 6, in column 1, row 2.
        weekdays_[size_t(day)]->setGeometry(margin + (day / 4) * column, top + (day % 4) * field,
                                            column, field);
    }
}

void PeriodPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    paintHeaderBand(painter, width(), width(), recurringText(RecurringText::Repeat),
                    HeaderBandUnits, HeaderButtonNone, HeaderButtonNone);
}

void PeriodPicker::resizeEvent(QResizeEvent *)
{
    layOut();
}

void PeriodPicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through command() applies the check for an empty week to the keys as well.
        command(CommandOk);
        return;
    }
    Screen::keyPressEvent(event);
}
