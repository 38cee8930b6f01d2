#pragma once

#include "store/recurring.h"
#include "ui/kit/screen.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// The small period picker of the recurring list: what kind of period (a
// choice of four), then the weekdays (a box each) or the number (the day of
// the month, or of days). All by keyboard: Tab between the fields, the arrows
// in them, Space ticks a weekday, Return confirms, Escape goes back. Its
// result is CommandOk when confirmed (period() then holds the choice), else
// CommandCancel; a week with no day ticked is not taken.
class PeriodPicker : public Screen {
    Q_OBJECT
public:
    explicit PeriodPicker(const RecurringPeriod &start, QWidget *parent = nullptr);

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override;
    QString windowName() const override;
    void command(int id) override;

    RecurringPeriod period() const;

    QComboBox *kindBox() const { return kind_; }
    QCheckBox *weekdayBox(int day) const { return weekdays_[size_t(day - 1)]; }
    QSpinBox *numberBox() const { return number_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void kindChanged();
    void layOut();

    QComboBox *kind_;
    QLabel *fieldName_;
    std::array<QCheckBox *, 7> weekdays_ {};
    QSpinBox *number_;
    RecurringEvery shownKind_ = RecurringEvery::Day;
    int dayOfMonth_ = 1;
    int days_ = 2;
};
