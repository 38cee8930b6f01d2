/*
 * Shows the finder's matches as a scrolling list of rows, each with its text and, under it, the
 * project and place it comes from. Nothing about a match is stored here: painting, the cut test
 * and the row info each build the texts anew through rowTexts from the finder and its index. The
 * row total, however, is a copy of the finder's count, so resultsChanged or resultsRefreshed has
 * to run after the results change. A left press selects a row, and a release on that same row
 * emits activated.
 */
#include "ui/find/findrows.h"

#include "i18n/findtexts.h"
#include "i18n/strings.h"
#include "store/heldtext.h"
#include "store/search.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/rowkit.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int RowUnits = 40;
constexpr int WheelRows = 3;

// "05.03,14:07 - " in front of every history line the item actions write.
constexpr qsizetype StampUnits = 14;

// Only the shape counts, not the values: each 0 in the pattern stands for any digit 0 to 9 and
// everything else must match exactly, so "99.99,99:99 - " passes too.
bool startsWithStamp(QStringView line)
{
    static constexpr char16_t shape[] = u"00.00,00:00 - ";
    if (line.size() < StampUnits)
        return false;
    for (qsizetype at = 0; at < StampUnits; ++at) {
        const char16_t c = line[at].unicode();
        if (shape[at] == u'0' ? (c < u'0' || c > u'9') : c != shape[at])
            return false;
    }
    return true;
}

QString withoutZeros(QStringView line)
{
    QString text = line.toString();
    text.remove(QChar(0));
    return text;
}

}  // namespace

FindRows::FindRows(const Finder &finder, QWidget *parent)
    : QWidget(parent), RowView(this), finder_(finder)
{
    setObjectName(QStringLiteral("findRows"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setRowScroll(RowScroll::WholeRows);
}

int FindRows::rowPitch() const
{
    return ScaleY(RowUnits);
}

// For a new set of results: back to the top with the first row current, or -1 as the current row
// when there are none.
void FindRows::resultsChanged()
{
    setRowTotal(finder_.count());
    setRowScrollValue(0);
    setCurrentRow(finder_.count() > 0 ? 0 : -1);
    update();
    rowsUpdated();
}

// Keeps the current row where it can, unlike resultsChanged. With row 7 current and 5 results
// left, select clamps to row 4; a current row of -1 becomes 0.
void FindRows::resultsRefreshed()
{
    if (finder_.count() == 0) {
        resultsChanged();
        return;
    }
    setRowTotal(finder_.count());
    select(std::max(currentRow(), 0));
}

// A negative percent means that no reading is under way; paintEvent then shows no progress note.
void FindRows::showReading(int percent)
{
    if (percent == reading_)
        return;
    reading_ = percent;
    update();
}

void FindRows::select(int row)
{
    setRowTotal(finder_.count());
    // The inner max keeps the upper bound from falling to -1 with no results, which std::clamp
    // does not allow. Row 0 would still be selected then, so callers check for an empty list
    // first.
    selectHeldRow(std::clamp(row, 0, std::max(0, finder_.count() - 1)));
}

void FindRows::move(RowMove move)
{
    if (finder_.count() > 0)
        select(rowAfter(move));
}

QRect FindRows::rowRect(int row) const
{
    const int top = firstRowInView();
    // One row past the full page still counts, as it may show in part at the bottom: with row 4 on
    // top and 6 rows a page, rows 4 to 10 get a rectangle.
    if (row < top || row >= finder_.count() || row >= top + rowsPerPage() + 1)
        return {};
    return heldRowRect(row);
}

int FindRows::rowAt(QPoint point) const
{
    // A release can arrive from outside the widget, since Qt keeps sending the mouse to where the
    // button went down.
    if (point.x() < 0 || point.x() >= width())
        return -1;
    return heldRowAt(point);
}

FindRows::RowTexts FindRows::rowTexts(int row) const
{
    RowTexts texts;
    const FoundLine found = finder_.at(row);
    if (found.file < 0)
        return texts;
    const FindIndex &index = finder_.index();
    const FindSource &source = index.source(found.file);
    const QString line = index.line(found.file, found.line);
    texts.done = line.startsWith(DoneMark);
    // A row is never both done and under review; the done mark wins.
    texts.review = !texts.done && line.startsWith(ReviewMark);
    QStringView shown = searchedPart(line);
    QString where;
    switch (source.kind) {
    case ListKindList:
        where = findText(FindText::List);
        break;
    case ListKindArchive:
        where = findText(FindText::Archive);
        break;
    default:
        if (startsWithStamp(shown)) {
            where = shown.first(StampUnits - 3).toString();
            shown = shown.sliced(StampUnits);
        } else {
            where = getString(Text::History);
        }
        break;
    }
    // Dropping zeros and composing accents can shift positions, so offsets into the index's line
    // don't fit this text; paintHeldRow looks for the matches again in it.
    texts.text = withoutZeros(shown).normalized(QString::NormalizationForm_C);
    texts.place = QStringLiteral("%1 \u2013 %2").arg(source.name, where);
    return texts;
}

RowInfo FindRows::heldRowInfo(int row) const
{
    const RowTexts texts = rowTexts(row);
    return {.text = texts.text, .done = texts.done, .review = texts.review};
}

bool FindRows::heldRowCut(int row) const
{
    const QRect rect = rowRect(row);
    if (rect.isEmpty())
        return false;
    const RowTexts texts = rowTexts(row);
    // The font and text rectangle must stay the same as in paintHeldRow, or the answer won't agree
    // with what is drawn.
    return textIsCut(texts.text, texts.done ? fonts().doneFont : fonts().itemFont,
                     rowTextRect(rect, ScaleX(10), rect.y() + ScaleX(1), false).width());
}

void FindRows::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Palette &colours = currentPalette();
    // The widget is marked as painting opaquely, so Qt clears nothing beforehand and the whole
    // area must be filled here.
    painter.fillRect(rect(), opaque(colours.background));
    const int count = finder_.count();
    if (count == 0) {
        // "Nothing found" would be untrue without a query or before the index is built, so the
        // list stays blank then.
        if (finder_.query().isEmpty() || (!finder_.isBuilt() && reading_ < 0))
            return;
        const QRect note = QRect(ScaleX(10), 0, width() - ScaleX(20), rowPitch());
        painter.setFont(fonts().itemFont);
        painter.setPen(opaque(colours.text));
        painter.drawText(note, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         reading_ >= 0 ? findText(FindText::Reading).arg(reading_)
                                       : findText(FindText::NothingFound));
        return;
    }
    paintHeldRows(painter);
    ::paintPageIndicator(
        painter, {.currentPage = shownPage(), .lastPage = shownLastPage(), .colour = colours.text},
        rect(), width());
}

void FindRows::paintHeldRow(QPainter &painter, int row, const QRect &r, bool selected) const
{
    const Palette &colours = currentPalette();
    const RowTexts texts = rowTexts(row);
    QColor textColour;
    QColor placeColour;
    if (selected) {
        painter.fillRect(r, selectionBackground());
        textColour = selectionText();
        placeColour = selectionText();
    } else {
        painter.fillRect(r, opaque(colours.background));
        textColour = opaque(colours.text);
        placeColour = opaque(colours.statsText);
        if (texts.review) {
            // The box behind the text has a fixed colour, so the text takes the light palette's
            // colour whichever palette is current.
            textColour = opaque(lightPalette.text);
            painter.fillRect(rectFromEdges(r.x() + ScaleX(2), r.y() + ScaleY(2),
                                           r.x() + r.width() - ScaleX(2),
                                           r.y() + ScaleY(RowUnits / 2)),
                             opaque(FixedColour::reviewBox));
        }
    }
    if (texts.done && !selected)
        textColour = opaque(colours.doneText);

    const QRect textRect = rowTextRect(r, ScaleX(10), r.y() + ScaleX(1), false);
    const QFont &font = texts.done ? fonts().doneFont : fonts().itemFont;
    const QFontMetrics metrics(font);
    painter.save();
    painter.setClipRect(textRect);
    const int baseline = textRect.y() + metrics.ascent();
    // The marks go down before the text, or they would cover it. Each starts at the width of the
    // text in front of it.
    for (const auto &[start, length] : matchedRanges(finder_.query(), texts.text)) {
        const int x = textRect.x() + metrics.horizontalAdvance(texts.text.left(start));
        const int w = metrics.horizontalAdvance(texts.text.mid(start, length));
        painter.fillRect(QRect(x, textRect.y(), w, metrics.height()),
                         opaque(FixedColour::foundText));
    }
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(QPoint(textRect.x(), baseline),
                     fittedText(texts.text, font, textRect.width()));
    painter.setFont(fonts().statsFont);
    painter.setPen(placeColour);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, texts.place);
    painter.restore();
    if (!selected)
        paintRowSeparator(painter, textRect.y() + textRect.height(), width());
}

void FindRows::mousePressEvent(QMouseEvent *event)
{
    // Another button sets -1, so its release activates nothing.
    pressedRow_ = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    if (pressedRow_ >= 0)
        select(pressedRow_);
}

void FindRows::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    if (row >= 0 && row == pressedRow_)
        emit activated(row);
    pressedRow_ = -1;
}

void FindRows::wheelEvent(QWheelEvent *event)
{
    if (wheelScrollsRows(event, WheelRows)) {
        update();
        rowsUpdated();
    }
    // Accepted even when nothing scrolled, so the wheel event doesn't go on to the parent.
    event->accept();
}

void FindRows::resizeEvent(QResizeEvent *)
{
    // A new height changes how many rows fit, which could leave the current row out of view.
    if (currentRow() >= 0)
        scrollToRow(currentRow());
    rowsUpdated();
}
