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
constexpr int WheelStep = 120;  // one notch of a mouse wheel, in eighths of a degree
constexpr int WheelRows = 3;

int rowHeight()
{
    return ScaleY(RowUnits);
}

// "05.03,14:07 - " in front of every history line the item actions write.
constexpr qsizetype StampUnits = 14;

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
}

void FindRows::resultsChanged()
{
    top_ = 0;
    selection_ = finder_.count() > 0 ? 0 : -1;
    update();
    rowsUpdated();
}

void FindRows::resultsRefreshed()
{
    if (finder_.count() == 0) {
        resultsChanged();
        return;
    }
    select(std::max(selection_, 0));
    update();
}

int FindRows::rowsPerPage() const
{
    return std::max(1, height() / rowHeight());
}

void FindRows::select(int row)
{
    const int count = finder_.count();
    if (count == 0) {
        selection_ = -1;
        update();
        rowsUpdated();
        return;
    }
    selection_ = std::clamp(row, 0, count - 1);
    keepSelectionInView();
    update();
    rowsUpdated();
}

void FindRows::moveBy(int rows)
{
    if (finder_.count() > 0)
        select(std::max(selection_, 0) + rows);
}

void FindRows::keepSelectionInView()
{
    const int page = rowsPerPage();
    if (selection_ < top_)
        top_ = selection_;
    else if (selection_ >= top_ + page)
        top_ = selection_ - page + 1;
    top_ = std::clamp(top_, 0, std::max(0, finder_.count() - 1));
}

QRect FindRows::rowRect(int row) const
{
    if (row < top_ || row >= finder_.count() || row >= top_ + rowsPerPage() + 1)
        return {};
    return QRect(0, (row - top_) * rowHeight(), width(), rowHeight());
}

int FindRows::rowAt(QPoint point) const
{
    if (point.x() < 0 || point.x() >= width() || point.y() < 0)
        return -1;
    const int row = top_ + point.y() / rowHeight();
    return row < finder_.count() ? row : -1;
}

FindRows::RowTexts FindRows::rowTexts(int row) const
{
    RowTexts texts;
    const FoundLine found = finder_.at(row);
    if (found.file < 0)
        return texts;
    const FindIndex &index = finder_.index();
    const FindSource &source = index.source(found.file);
    const QStringView line = index.line(found.file, found.line);
    texts.done = line.startsWith(DoneMark);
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
    texts.text = withoutZeros(shown).normalized(QString::NormalizationForm_C);
    texts.place = QStringLiteral("%1 \u2013 %2").arg(source.name, where);
    return texts;
}

int FindRows::shownRowCount() const
{
    return std::clamp(finder_.count() - top_, 0, rowsPerPage());
}

RowInfo FindRows::shownRowInfo(int index) const
{
    if (index < 0 || index >= shownRowCount())
        return {};
    const RowTexts texts = rowTexts(top_ + index);
    return {.text = texts.text, .done = texts.done, .review = texts.review};
}

int FindRows::shownSelection() const
{
    const int index = selection_ - top_;
    return selection_ >= 0 && index >= 0 && index < shownRowCount() ? index : -1;
}

int FindRows::shownLastPage() const
{
    return std::max(0, finder_.count() - 1) / rowsPerPage();
}

bool FindRows::shownRowCut(int index) const
{
    const QRect row = shownRowRect(index);
    if (row.isEmpty())
        return false;
    const RowTexts texts = rowTexts(top_ + index);
    return textIsCut(texts.text, texts.done ? fonts().doneFont : fonts().itemFont,
                     rowTextRect(row, ScaleX(10), row.y() + ScaleX(1), false).width());
}

void FindRows::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Palette &colours = currentPalette();
    painter.fillRect(rect(), opaque(colours.background));
    const int count = finder_.count();
    if (count == 0) {
        if (finder_.query().isEmpty())
            return;
        const QRect note = QRect(ScaleX(10), 0, width() - ScaleX(20), rowHeight());
        painter.setFont(fonts().itemFont);
        painter.setPen(opaque(colours.text));
        painter.drawText(note, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         findText(FindText::NothingFound));
        return;
    }
    const int page = rowsPerPage();
    for (int row = top_; row < count && row <= top_ + page; ++row)
        paintRow(painter, row, rowRect(row));
    ::paintPageIndicator(
        painter,
        {.currentPage = top_ / page, .lastPage = (count - 1) / page, .colour = colours.text},
        rect(), width());
}

void FindRows::paintRow(QPainter &painter, int row, const QRect &r) const
{
    const Palette &colours = currentPalette();
    const RowTexts texts = rowTexts(row);
    const bool selected = row == selection_;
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
    wheelTravel_ += event->angleDelta().y();
    const int notches = wheelTravel_ / WheelStep;
    wheelTravel_ -= notches * WheelStep;
    if (notches != 0) {
        top_ = std::clamp(top_ - notches * WheelRows, 0, std::max(0, finder_.count() - 1));
        update();
        rowsUpdated();
    }
    event->accept();
}

void FindRows::resizeEvent(QResizeEvent *)
{
    if (selection_ >= 0)
        keepSelectionInView();
    rowsUpdated();
}
