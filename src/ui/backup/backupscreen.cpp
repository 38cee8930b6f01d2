#include "ui/backup/backupscreen.h"

#include "backup/backupmessages.h"
#include "backup/dailybackup.h"
#include "backup/lastbackup.h"
#include "core/clock.h"
#include "core/settings.h"
#include "i18n/backuptexts.h"
#include "i18n/screentexts.h"
#include "i18n/strings.h"
#include "store/projecttable.h"
#include "store/store.h"
#include "ui/backup/backupprogress.h"
#include "ui/backup/picturebutton.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/modal.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>
#include <iterator>

namespace {

// The screen was laid out in dialog units of an 8 pt "MS Shell Dlg", whose
// base units are 6 x 13 pixels at 96 dpi: a dialog unit is 1.5 design units
// across and 1.625 down. These are the controls' places in design units.
struct Place {
    int left;
    int top;
    int width;
    int height;
};
constexpr Place TargetLabelPlace {3, 41, 90, 18};
constexpr Place TargetListPlace {93, 37, 141, 0};  // its height is the list's own
constexpr Place LastLabelPlace {3, 75, 90, 16};
constexpr Place LastValuePlace {93, 75, 141, 16};
constexpr Place BackupButtonPlace {24, 107, 89, 29};
constexpr Place RestoreButtonPlace {128, 107, 89, 29};
constexpr int ColumnGapUnits = 4;
constexpr int RightMarginUnits = 3;
constexpr int MinimumWidthUnits = 60;

constexpr int NormalFace = 142;
constexpr int PressedFace = 144;
constexpr int DisabledFace = 143;

const QString Caption = QStringLiteral("Zorvane");

// The closed target list draws a name that does not fit (a font wider than
// Tahoma, a longer translation) a few pixels smaller, and cuts one that still
// does not with "...", so a cut name never reads as another word.
class TargetList : public QComboBox {
public:
    using QComboBox::QComboBox;

    struct ShownName {
        QFont font;
        QString text;
    };

    ShownName shownName() const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The style draws the name a pixel in from each side of its field.
        const int room =
            style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
                .width() -
            2;
        // The list has no room to grow into, unlike a label: a name may go down
        // to two thirds of the font before it is cut.
        QFont shown = font();
        const int smallest = shown.pixelSize() * 2 / 3;
        const auto cut = [&] {
            return QFontMetrics(shown).elidedText(option.currentText, Qt::ElideRight, room);
        };
        while (shown.pixelSize() > smallest && cut() != option.currentText)
            shown.setPixelSize(shown.pixelSize() - 1);
        return {shown, cut()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const ShownName shown = shownName();
        option.currentText = shown.text;
        painter.setFont(shown.font);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

QFont screenFont()
{
    return tahomaFont(10.5, QFont::DemiBold);
}

// A label never shorter than its font's line, at a display whose fonts come
// out taller than the design assumed.
void place(QWidget *widget, const Place &at)
{
    const int height = at.height > 0 ? qMax(ScaleY(at.height), widget->fontMetrics().height())
                                     : widget->sizeHint().height();
    widget->setGeometry(ScaleX(at.left), ScaleY(at.top), ScaleX(at.width), height);
}

// A text wider than its label, in a font wider than Tahoma, is drawn a few
// pixels smaller rather than cut at both ends.
void fitText(QLabel *label)
{
    QFont font = screenFont();
    const int smallest = font.pixelSize() * 3 / 4;
    while (font.pixelSize() > smallest &&
           QFontMetrics(font).horizontalAdvance(label->text()) > label->contentsRect().width())
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

QLabel *makeLabel(QWidget *parent, const QString &name, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(screenFont());
    label->setAlignment(alignment | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, opaque(currentPalette().text));
    label->setPalette(colours);
    return label;
}

QString backupMessage(const BackupResult &result)
{
    return backupMessageLines(result).join(QLatin1Char('\n'));
}

QString restoreMessage(const BackupResult &result)
{
    return restoreMessageLines(result).join(QLatin1Char('\n'));
}

void tell(QWidget *owner, const QString &text)
{
    showMessage(owner, Caption, text, QMessageBox::Information);
}

}  // namespace

BackupScreen::BackupScreen(Store &store, Settings &settings, ProjectRows *projectList,
                           BackupPlacesSource places)
    : store_(store), settings_(settings), projectList_(projectList), places_(std::move(places)),
      targetLabel_(makeLabel(this, QStringLiteral("backupToLabel"), Qt::AlignLeft)),
      targets_(new TargetList(this)),
      lastLabel_(makeLabel(this, QStringLiteral("lastBackupLabel"), Qt::AlignLeft)),
      lastValue_(makeLabel(this, QStringLiteral("lastBackupValue"), Qt::AlignHCenter)),
      backup_(new PictureButton(NormalFace, PressedFace, DisabledFace, this)),
      restore_(new PictureButton(NormalFace, PressedFace, DisabledFace, this)),
      progressDelay_(BackupProgressDelay)
{
    setObjectName(QStringLiteral("backupScreen"));
    targetLabel_->setText(getString(Text::BackupTo));
    lastLabel_->setText(getString(Text::LastBackup));
    lastValue_->setText(readBackupLast());

    targets_->setObjectName(QStringLiteral("backupTarget"));
    targets_->setFont(screenFont());
    targets_->addItem(screenText(ScreenText::ToStorageCard), TargetStorageCard);
    targets_->addItem(screenText(ScreenText::ToDocumentsFolder), TargetDocumentsFolder);
    targets_->setCurrentIndex(settings_.backupTarget == TargetDocumentsFolder ? 1 : 0);

    backup_->setObjectName(QStringLiteral("backupButton"));
    backup_->setText(getString(Text::Backup));
    restore_->setObjectName(QStringLiteral("restoreButton"));
    restore_->setText(getString(Text::Restore));
    connect(backup_, &QAbstractButton::clicked, this, &BackupScreen::backUp);
    connect(restore_, &QAbstractButton::clicked, this, &BackupScreen::restore);

    setFocusProxy(targets_);
    setTabOrder(targets_, backup_);
    setTabOrder(backup_, restore_);
    layOut();
}

BackupScreen::~BackupScreen() = default;

bool BackupScreen::focusNextPrevChild(bool next)
{
    QWidget *const order[] = {targets_, backup_, restore_};
    constexpr int count = int(std::size(order));
    int at = 0;
    while (at < count && !order[at]->hasFocus())
        ++at;
    for (int step = 1; step <= count; ++step) {
        QWidget *candidate = order[((at % count) + (next ? step : count - step)) % count];
        if (candidate->isEnabled() && candidate->isVisible()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

Screen::SoftKey BackupScreen::leftSoftKey() const
{
    return doneSoftKey();
}

void BackupScreen::command(int id)
{
    if (running_)
        return;
    if (id == CommandOk || id == CommandCancel || id == CommandDone)
        keepTarget();
    Screen::command(id);
}

bool BackupScreen::programClosing()
{
    if (!running_)
        return true;
    running_->cancel();
    closeWhenStopped_ = true;
    return false;
}

// A label whose text is wider than its place (a font wider than Tahoma, a
// longer translation) moves what stands beside it to the right, so no label is
// cut; that control then ends at the screen's right edge.
void BackupScreen::layOut()
{
    const int right = width() - ScaleX(RightMarginUnits);
    const auto row = [right](QLabel *label, const Place &labelAt, QWidget *beside,
                             const Place &besideAt) {
        place(label, labelAt);
        place(beside, besideAt);
        const int textRight = label->x() + label->sizeHint().width() + ScaleX(ColumnGapUnits);
        const int shift = std::max(0, textRight - beside->x());
        if (shift == 0)
            return;
        label->resize(label->sizeHint().width(), label->height());
        QRect moved = beside->geometry().translated(shift, 0);
        moved.setRight(
            std::max(std::min(moved.right(), right), moved.left() + ScaleX(MinimumWidthUnits)));
        beside->setGeometry(moved);
    };
    // A label wider than its place is drawn a few pixels smaller first, so the
    // list beside it keeps the room its names need.
    place(targetLabel_, TargetLabelPlace);
    fitText(targetLabel_);
    row(targetLabel_, TargetLabelPlace, targets_, TargetListPlace);
    // A list whose names are wider than its place takes the room up to the right edge.
    if (targets_->sizeHint().width() > targets_->width() && targets_->geometry().right() < right)
        targets_->resize(std::min(targets_->sizeHint().width(), right - targets_->x() + 1),
                         targets_->height());
    row(lastLabel_, LastLabelPlace, lastValue_, LastValuePlace);
    fitText(lastValue_);
    // Beside a label that took its room the time would be cut at both ends
    // (its first digit gone): it goes under the label, as wide as the screen.
    if (lastValue_->fontMetrics().horizontalAdvance(lastValue_->text()) >
        lastValue_->contentsRect().width()) {
        lastValue_->setGeometry(lastLabel_->x(), lastLabel_->geometry().bottom() + 1,
                                right - lastLabel_->x() + 1, lastValue_->height());
        fitText(lastValue_);
    }
    place(backup_, BackupButtonPlace);
    place(restore_, RestoreButtonPlace);
    // A text too wide for its button even a few pixels smaller widens both
    // buttons alike, centred, as far as the screen has room.
    const int needed = std::max(backup_->neededWidth(), restore_->neededWidth());
    if (needed > backup_->width()) {
        const int gap = restore_->x() - backup_->geometry().right() - 1;
        const int buttonWidth =
            std::min(needed, (width() - 2 * ScaleX(RightMarginUnits) - gap) / 2);
        const int left = (width() - 2 * buttonWidth - gap) / 2;
        backup_->setGeometry(left, backup_->y(), buttonWidth, backup_->height());
        restore_->setGeometry(left + buttonWidth + gap, restore_->y(), buttonWidth,
                              restore_->height());
    }
    // The open list shows the whole names even where the closed one is narrower.
    targets_->view()->setMinimumWidth(targets_->view()->sizeHintForColumn(0) + ScaleX(8));
}

QString BackupScreen::shownTarget() const
{
    return static_cast<const TargetList *>(targets_)->shownName().text;
}

void BackupScreen::keepTarget()
{
    settings_.backupTarget = targets_->currentData().toInt();
}

void BackupScreen::backUp()
{
    if (running_ || programIsClosing())
        return;
    keepTarget();
    const BackupResult result = run(BackupDirection::Backup);
    if (closeAfterRun() || result.outcome == BackupOutcome::NothingToCopy)
        return;
    if (result.complete()) {
        const QString text = lastBackupText(localNow(), QLocale::system());
        lastValue_->setText(text);
        layOut();
        writeBackupLast(settings_, text);
    }
    tell(this, backupMessage(result));
}

void BackupScreen::restore()
{
    if (running_ || programIsClosing())
        return;
    keepTarget();
    const auto answer =
        showMessage(this, Caption, getString(Text::RestoreQuestion), QMessageBox::Question,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || programIsClosing())
        return;
    const BackupResult result = run(BackupDirection::Restore);
    if (closeAfterRun() || result.outcome == BackupOutcome::NothingToCopy)
        return;
    // The engine has cleared projectsDirty, so the reload reads the restored
    // project file instead of saving the old table over it.
    if (result.outcome == BackupOutcome::Finished)
        getProjectData(store_, projectList_);
    tell(this, restoreMessage(result));
}

// The buttons show their disabled face while the files are copied; the one
// that was pressed has the focus again afterwards.
BackupResult BackupScreen::run(BackupDirection direction)
{
    const QPointer<QWidget> focused = focusWidget();
    BackupProgressWindow progress(this,
                                  backupText(direction == BackupDirection::Backup
                                                 ? BackupText::ProgressBackup
                                                 : BackupText::ProgressRestore),
                                  progressDelay_);
    running_ = &progress;
    backup_->setEnabled(false);
    restore_->setEnabled(false);
    BackupResult result;
    // The daily backup copies the data folder on its own thread: a restore
    // meanwhile would leave that day's folder part old, part restored.
    const DailyBackupRun *daily = dailyBackupRunOf(store_);
    if (direction == BackupDirection::Restore && daily && daily->isRunning() &&
        !progress.waitUntil([daily] { return !daily->isRunning(); })) {
        result.outcome = BackupOutcome::Cancelled;
        result.nothingChanged = true;
        result.folder = backupFolderPath(settings_.backupTarget, places_());
    } else {
        result =
            backupData(store_, settings_.backupTarget, direction, places_(), progress.callback());
    }
    running_ = nullptr;
    backup_->setEnabled(true);
    restore_->setEnabled(true);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return result;
}

// The program was asked to close while the engine ran: it closes now.
bool BackupScreen::closeAfterRun()
{
    if (!closeWhenStopped_)
        return false;
    closeWhenStopped_ = false;
    if (Frame *frame = Frame::instance())
        frame->closeProgram();
    return true;
}

QString BackupScreen::windowName() const
{
    return getString(Text::Settings);
}

void BackupScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    paintHeaderBand(painter, width(), ::screenWidth(),
                    QStringLiteral("Zorvane ") + getString(Text::Settings), HeaderBandUnits,
                    HeaderButtonNone, HeaderButtonNone);
}

void BackupScreen::resizeEvent(QResizeEvent *)
{
    layOut();
}

// Return or Enter that no control had a use for is "ok".
void BackupScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        command(CommandOk);
        return;
    }
    Screen::keyPressEvent(event);
}
