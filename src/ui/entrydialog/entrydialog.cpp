#include "ui/entrydialog/entrydialog.h"

#include "core/textcut.h"
#include "i18n/accessibletexts.h"
#include "i18n/refusalreasons.h"
#include "i18n/strings.h"
#include "store/itemops.h"
#include "store/projecttable.h"
#include "store/store.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The dialog's template is 134 x 35 dialog units in an 8 pt "MS Shell Dlg",
// whose base units are 6 x 13 pixels at 96 dpi; in design units that is
// 201 x 57, and the edit (7, 9, 120 x 16 dialog units) lies at 11, 15 and is
// 180 x 26.
constexpr int DialogWidthUnits = 201;
constexpr int DialogHeightUnits = 57;
constexpr int EditLeftUnits = 11;
constexpr int EditTopUnits = 15;
constexpr int EditWidthUnits = 180;
constexpr int EditHeightUnits = 26;
constexpr int ReasonGapUnits = 3;

constexpr int NewProject = -1;

QString refusalFor(ProjectNameProblem problem)
{
    switch (problem) {
    case ProjectNameProblem::InvalidCharacter:
        return refusalText(RefusalReason::InvalidCharacter);
    case ProjectNameProblem::BadEnding:
        return refusalText(RefusalReason::BadEnding);
    case ProjectNameProblem::Reserved:
        return refusalText(RefusalReason::Reserved);
    case ProjectNameProblem::AlreadyExists:
        return refusalText(RefusalReason::AlreadyExists);
    case ProjectNameProblem::InvisibleCharacter:
        return refusalText(RefusalReason::InvisibleCharacter);
    case ProjectNameProblem::LeadingBlank:
        return refusalText(RefusalReason::LeadingBlank);
    case ProjectNameProblem::None:
    case ProjectNameProblem::Empty:
        break;
    }
    return {};
}

// At most EntryTextLimit code units, never ending inside a surrogate pair.
QString takenText(const QString &text)
{
    return cutToUnits(text, EntryTextLimit);
}

// The window the dialog floats in: the frame, or without one the owner's window.
QWidget *hostWindow(QWidget *owner)
{
    if (QWidget *frame = Frame::instance())
        return frame;
    return owner ? owner->window() : nullptr;
}

QImage pictureOf(QWidget *window)
{
    return window ? window->grab().toImage() : QImage();
}

QImage dimmed(QImage picture)
{
    if (picture.isNull())
        return picture;
    picture = picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture);
    const QSizeF logical = picture.deviceIndependentSize();
    fillGradient(painter, 0, 0, int(std::ceil(logical.width())), int(std::ceil(logical.height())),
                 FixedColour::dimming, FixedColour::dimming, true, 204);
    return picture;
}

}  // namespace

EntryDialog::EntryDialog(Store &store, QWidget *owner, int parameter, const QString &prefill,
                         int editLine)
    : store_(store), parameter_(parameter), editLine_(editLine),
      backdrop_(dimmed(pictureOf(hostWindow(owner)))), edit_(new QLineEdit(this)),
      reason_(new QLabel(this))
{
    setObjectName(QStringLiteral("entryDialog"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    edit_->setObjectName(QStringLiteral("entryEdit"));
    // The dialog shows no prompt: a screen reader names the field by what it asks for.
    edit_->setAccessibleName(accessibleText(parameter == NewProject ? AccessibleText::NewProject
                                                : editLine >= 0     ? AccessibleText::EditItem
                                                                    : AccessibleText::NewItem));
    edit_->setFont(tahomaFont(12.5, QFont::DemiBold));
    // An item that is edited keeps the length it has: only a list file made
    // elsewhere holds a longer one, and the edit must not cut it.
    edit_->setMaxLength(editLine >= 0 ? std::max<int>(EntryTextLimit, int(prefill.size()))
                                      : EntryTextLimit);
    // The program's white or black, as every screen and menu.
    QPalette editColours = edit_->palette();
    editColours.setColor(QPalette::Base, windowBackground());
    editColours.setColor(QPalette::Text, QColor::fromRgba(currentPalette().text));
    edit_->setPalette(editColours);
    edit_->installEventFilter(this);
    keepFocusRing(*edit_);
    setFocusProxy(edit_);

    reason_->setObjectName(QStringLiteral("entryRefusal"));
    reason_->setWordWrap(true);
    reason_->setAutoFillBackground(true);
    reason_->setMargin(ScaleX(2));
    reason_->setFont(tahomaFont(9));
    QPalette noteColours = reason_->palette();
    noteColours.setColor(QPalette::Window, QColor::fromRgb(FixedColour::noteBackground));
    noteColours.setColor(QPalette::WindowText, QColor::fromRgb(FixedColour::noteText));
    reason_->setPalette(noteColours);
    reason_->hide();
    connect(edit_, &QLineEdit::textEdited, this, [this] { refuse(QString()); });

    if (!prefill.isEmpty())
        edit_->setText(prefill);
    // The frame places the dialog when it opens; without a frame it covers its
    // owner's window. It joins that window only now that the backdrop is
    // taken: grabbing a window lays out its children, this one too.
    QWidget *host = hostWindow(owner);
    if (!Frame::instance() && host) {
        setParent(host);
        setGeometry(host->rect());
    }
}

Screen::SoftKey EntryDialog::leftSoftKey() const
{
    return doneSoftKey();
}

QRect EntryDialog::dialogRect() const
{
    const QWidget *host = window();
    const int hostWidth = host == this ? width() : host->width();
    const int w = ScaleX(DialogWidthUnits);
    // Centred, just below the frame's top bar and the header band of the screen underneath.
    const QRect inHost((hostWidth - w) / 2, Frame::barHeight() + ScaleY(5) + headerBandHeight(), w,
                       ScaleY(DialogHeightUnits));
    return inHost.translated(-mapTo(host, QPoint(0, 0)));
}

QString EntryDialog::refusal() const
{
    return reason_->isHidden() ? QString() : reason_->text();
}

void EntryDialog::command(int id)
{
    if (isFinished())
        return;
    if (id == CommandOk || id == CommandDone)
        confirm(id);
    else
        Screen::command(id);
}

void EntryDialog::confirm(int id)
{
    if (editLine_ >= 0) {
        change_ =
            editItem(store_, editLine_, parameter_, cutToUnits(edit_->text(), edit_->maxLength()));
        finish(id);
        return;
    }
    const QString text = takenText(edit_->text());
    if (parameter_ == EntryTextOnly) {
        entered_ = text;
        finish(id);
        return;
    }
    if (parameter_ != NewProject) {
        addStringToEnd(store_, parameter_, text);
        finish(id);
        return;
    }
    const ProjectNameProblem problem = checkNewProjectName(store_, text);
    if (problem == ProjectNameProblem::Empty) {
        finish(id);  // nothing to create, as with an empty item
        return;
    }
    if (problem != ProjectNameProblem::None) {
        refuse(refusalFor(problem));
        return;
    }
    if (createNewProject(store_, text) != 1) {
        refuse(refusalText(RefusalReason::NotCreated));
        return;
    }
    finish(id);
}

void EntryDialog::refuse(const QString &reason)
{
    if (reason == refusal())
        return;
    reason_->setText(reason);
    reason_->setVisible(!reason.isEmpty());
    layOut();
    if (!reason.isEmpty())
        edit_->setFocus(Qt::OtherFocusReason);
}

void EntryDialog::layOut()
{
    const QRect dialog = dialogRect();
    edit_->setGeometry(dialog.x() + ScaleX(EditLeftUnits), dialog.y() + ScaleY(EditTopUnits),
                       ScaleX(EditWidthUnits), ScaleY(EditHeightUnits));
    if (reason_->isHidden())
        return;
    // One line under the edit, centred on the dialog and as wide as it needs
    // up to the window's width; a reason too long even for that wraps.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    const int margin = ScaleX(4);
    const int room = std::max(1, window()->width() - 2 * margin);
    const int needed =
        reason_->fontMetrics().horizontalAdvance(reason_->text()) + 2 * reason_->margin() + 2;
    const int width = std::min(room, std::max(dialog.width(), needed));
    const int left = std::clamp(dialog.center().x() + 1 - width / 2, margin - origin.x(),
                                margin - origin.x() + room - width);
    const int top = edit_->geometry().bottom() + 1 + ScaleY(ReasonGapUnits);
    reason_->setGeometry(left, top, width, reason_->heightForWidth(width));
    reason_->raise();
}

void EntryDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // What the picture does not cover (none taken, or the window grew since)
    // shows the plain background, dimmed the same way.
    const QRect picture(-mapTo(window(), QPoint(0, 0)), backdrop_.deviceIndependentSize().toSize());
    if (!picture.contains(rect())) {
        painter.fillRect(rect(), windowBackground());
        fillGradient(painter, 0, 0, width(), height(), FixedColour::dimming, FixedColour::dimming,
                     true, 204);
    }
    if (!backdrop_.isNull())
        painter.drawImage(picture.topLeft(), backdrop_);
}

void EntryDialog::resizeEvent(QResizeEvent *)
{
    layOut();
}

void EntryDialog::showEvent(QShowEvent *)
{
    layOut();
    edit_->setFocus(Qt::OtherFocusReason);
    // As a dialog manager does when it moves the focus to an edit.
    edit_->selectAll();
}

bool EntryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edit_)
        return Screen::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool escape = key->key() == Qt::Key_Escape;
    if (!enter && !escape)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the keys are the dialog's, not a shortcut's
        return true;
    }
    if (escape)
        return false;  // the edit has no use for it: on to the screen, which cancels
    command(CommandOk);
    return true;
}
