/*
 * Keeps text units in blocks of fixed capacity and puts the shown text together from them, with
 * marks added and hidden lines left out. Appending fills a block's spare room, copying a text
 * makes a new block, and moving one hands the block over.
 */
#include "store/heldtext.h"

#include <algorithm>
#include <cstring>

TextUnits::TextUnits(qsizetype size, qsizetype capacity)
    : units_(new char16_t[size_t(std::max<qsizetype>(std::max(capacity, size), 1))]), size_(size),
      capacity_(std::max(capacity, size))
{ }

bool TextUnits::appendInRoom(QStringView units)
{
    if (units.size() > capacity_ - size_)
        return false;
    std::memcpy(units_.get() + size_, units.utf16(), size_t(units.size()) * sizeof(char16_t));
    size_ += units.size();
    return true;
}

void TextUnits::truncate(qsizetype size)
{
    // A size above the present one changes nothing; units given up become room again, as the
    // capacity stays.
    size_ = std::clamp<qsizetype>(size, 0, size_);
}

std::shared_ptr<TextUnits> unitsOf(QStringView text, qsizetype room)
{
    auto units = std::make_shared<TextUnits>(0, text.size() + std::max<qsizetype>(room, 0));
    units->appendInRoom(text);
    return units;
}

HeldText::HeldText(const QString &text) : units(unitsOf(text, 0)) { }

HeldText::HeldText(const HeldText &other)
    : units(other.units
                ? unitsOf(other.units->view(), other.units->capacity() - other.units->size())
                : nullptr),
      marks(other.marks), markedLines(other.markedLines), hiddenLines(other.hiddenLines),
      reviewUpTo(other.reviewUpTo)
{ }

HeldText &HeldText::operator=(const HeldText &other)
{
    if (this != &other)
        *this = HeldText(other);
    return *this;
}

HeldText &HeldText::operator=(const QString &text)
{
    *this = HeldText(text);
    return *this;
}

void HeldText::reset()
{
    *this = HeldText();
}

// Walks the units line by line as the list format counts them and puts the
// marks in, leaving the hidden lines out. A text without marks and hidden
// lines is its units.
QString HeldText::operator*() const
{
    if (!units)
        return {};
    const QStringView all = units->view();
    if (markedLines.empty() && hiddenLines.empty() && reviewUpTo == 0)
        return all.toString();
    QString whole;
    whole.reserve(all.size() + qsizetype(markedLines.size()));
    qsizetype at = 0;
    if (!all.isEmpty() && all.front() == QChar(0xFEFF)) {
        whole.append(all.front());
        at = 1;
    }
    auto hidden = hiddenLines.begin();
    for (int line = 0;; ++line) {
        const qsizetype cr = all.indexOf(u'\r', at);
        const qsizetype end = cr < 0 ? all.size() : cr;
        // A CR is taken to have its LF behind it; the min covers a CR that is the last unit.
        const qsizetype next = cr < 0 ? all.size() : std::min(cr + 2, all.size());
        while (hidden != hiddenLines.end() && *hidden < line)
            ++hidden;
        if (hidden == hiddenLines.end() || *hidden != line) {
            const LineMark mark = markOf(line, at < end ? all[at].unicode() : 0);
            qsizetype from = at;
            if (mark.unit != 0) {
                whole.append(QChar(mark.unit));
                // A done mark over a review mark takes its place: "±milk" becomes "^milk".
                if (mark.replacesFirst && from < end)
                    ++from;
            }
            whole.append(all.sliced(from, next - from));
        }
        if (cr < 0)
            break;
        at = next;
    }
    return whole;
}

const QString *HeldText::operator->() const
{
    // Each call overwrites whole_, so what an earlier pointer shows changes with it.
    whole_ = **this;
    return &whole_;
}

int HeldText::unitLineOf(int line) const
{
    // The first hidden line with more than `line` shown lines before it.
    size_t low = 0;
    size_t high = hiddenLines.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (hiddenLines[middle] - int(middle) <= line)
            low = middle + 1;
        else
            high = middle;
    }
    return line + int(low);
}
