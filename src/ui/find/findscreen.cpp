/*
 * Searches while the user types: an edit of the field goes to the finder as its query, and the
 * rows are then told to show the results afresh. The reading reports back through a queued call to
 * takeRead, which decides whether the rows start at the top or keep their selection. Meanwhile a
 * one-shot timer keeps the progress line going. Going to a row stores its place in chosen_ and
 * finishes the screen, in that order, for the opener to read afterwards.
 */
#include "ui/find/findscreen.h"

#include "i18n/findtexts.h"
#include "store/store.h"
#include "ui/find/findrows.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int FieldUnits = 24;
constexpr int FieldMarginUnits = 4;
constexpr int FrameMs = 16;
constexpr int ReadingStepMs = 100;

}  // namespace

FindScreen::FindScreen(Store &store, Screen *opener, const QString &firstKey, QWidget *parent)
    : Screen(parent), store_(store), opener_(opener), finder_(store), field_(new QLineEdit(this)),
      rows_(new FindRows(finder_, this))
{
    setObjectName(QStringLiteral("findScreen"));
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    field_->setObjectName(QStringLiteral("findField"));
    field_->setFont(tahomaFont(10));
    field_->setClearButtonEnabled(true);
    QPalette fieldColours = field_->palette();
    fieldColours.setColor(QPalette::Base, Qt::white);
    fieldColours.setColor(QPalette::Text, Qt::black);
    field_->setPalette(fieldColours);
    field_->installEventFilter(this);
    keepFocusRing(*field_);
    setFocusProxy(field_);
    // The files are read on a thread of their own, so the field takes every
    // key meanwhile; what was read is taken in here, on the screen's thread.
    finder_.readInBackground(
        [this] { QMetaObject::invokeMethod(this, &FindScreen::takeRead, Qt::QueuedConnection); });
    finder_.open(firstKey);
    readingTimer_.setSingleShot(true);
    connect(&readingTimer_, &QTimer::timeout, this, &FindScreen::showReading);
    connect(field_, &QLineEdit::textChanged, this, &FindScreen::search);
    connect(rows_, &FindRows::activated, this, &FindScreen::go);
}

// What Find read goes with it; a reading under way is stopped first.
FindScreen::~FindScreen()
{
    finder_.close();
}

void FindScreen::takeRead()
{
    // Asked before takeRead, which may change the answer: an index already built means files were
    // read again, so the selection stays; otherwise these are the first results.
    const bool refreshed = finder_.isBuilt();
    if (!finder_.takeRead())
        return;
    if (!finder_.isReading()) {
        readingTimer_.stop();
        rows_->showReading(-1);
    }
    if (refreshed)
        rows_->resultsRefreshed();
    else
        rows_->resultsChanged();
}

// A reading that lasts beyond a frame says how far it is, and again every
// tenth of a second.
void FindScreen::showReading()
{
    // The timer can still fire once the reading is over; the line is then cleared and the timer
    // not started again.
    if (finder_.isBuilt() || !finder_.isReading()) {
        rows_->showReading(-1);
        return;
    }
    // The fraction becomes a whole percentage, cut and not rounded: 0.425 shows as 42.
    rows_->showReading(int(finder_.readingDone() * 100));
    readingTimer_.start(ReadingStepMs);
}

Screen::SoftKey FindScreen::leftSoftKey() const
{
    return doneSoftKey(QStringLiteral("Esc"));
}

void FindScreen::command(int id)
{
    if (id == CommandOk) {
        go(rows_->selection());
        return;
    }
    // Done leaves as Cancel does, with chosen_ still empty; other commands pass through unchanged.
    Screen::command(id == CommandDone ? CommandCancel : id);
}

void FindScreen::search()
{
    finder_.setQuery(field_->text());
    // Only the first reading starts the short wait, and only when no wait is running and no
    // percentage shows; otherwise typing would keep restarting the timer.
    if (!finder_.isBuilt() && finder_.isReading() && !readingTimer_.isActive() &&
        rows_->shownReading() < 0)
        readingTimer_.start(FrameMs);
    rows_->resultsChanged();
}

void FindScreen::go(int row)
{
    const FoundLine found = finder_.at(row);
    // A negative file means that no line was found at this row, as when the results are empty; a
    // finished screen keeps its first choice.
    if (found.file < 0 || isFinished())
        return;
    const FindSource &source = finder_.index().source(found.file);
    chosen_ = FoundPlace {source.kind, source.key, found.line};
    finish(CommandOk);
}

void FindScreen::followChanges(const QStringList &changedNames, const TakenInChanges &taken)
{
    if (isFinished())
        return;
    finder_.followChanges(changedNames, taken.listChanged, taken.tableChanged);
    rows_->resultsRefreshed();
}

void FindScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    paintHeaderBand(painter, width(), width(), findText(FindText::Find), HeaderBandUnits,
                    HeaderButtonNone, HeaderButtonNone);
}

QString FindScreen::windowName() const
{
    return findText(FindText::Find);
}

void FindScreen::resizeEvent(QResizeEvent *)
{
    const int header = headerBandHeight();
    const int margin = ScaleX(FieldMarginUnits);
    const int fieldTop = header + ScaleY(FieldMarginUnits);
    field_->setGeometry(margin, fieldTop, std::max(0, width() - 2 * margin), ScaleY(FieldUnits));
    // At a scale of one the rows start 4 + 24 + 4 = 32 pixels below the header band; a window too
    // low for that gives them height 0, not a negative one.
    const int rowsTop = fieldTop + ScaleY(FieldUnits) + ScaleY(FieldMarginUnits);
    rows_->setGeometry(0, rowsTop, width(), std::max(0, height() - rowsTop));
}

// The field keeps the focus: the keys that move through the rows, go to one
// or go back are taken from it; every other key edits the text.
bool FindScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return Screen::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The result is dereferenced unchecked, so rowMoveOf must know a move for each key listed
        // here.
        rows_->move(*rowMoveOf(key));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        go(rows_->selection());
        return true;
    case Qt::Key_Escape:
        command(CommandCancel);
        return true;
    default:
        return Screen::eventFilter(watched, event);
    }
}

void FindScreen::changeEvent(QEvent *event)
{
    // The heading's text is fetched at each paint, so a repaint is enough to show it in the new
    // language.
    if (event->type() == QEvent::LanguageChange)
        update();
    Screen::changeEvent(event);
}
