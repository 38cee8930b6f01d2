#include "store/textfilelines.h"

#include "core/textcut.h"
#include "store/listtext.h"

#include <algorithm>

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';

}  // namespace

TextFileLines::TextFileLines(QString text) : text_(std::move(text))
{
    const auto *units = reinterpret_cast<const char16_t *>(text_.utf16());
    const qsizetype size = text_.size();
    qsizetype start = size > 0 && units[0] == ByteOrderMark ? 1 : 0;
    lines_.reserve(size_t(size / 32 + 1));
    for (qsizetype at = start; at < size; ++at) {
        const char16_t c = units[at];
        if (c != Cr && c != Lf)
            continue;
        lines_.emplace_back(start, at);
        if (c == Cr) {
            // A CR LF with U+0000 between (a torn write) is still one line end.
            qsizetype next = at + 1;
            while (next < size && units[next] == 0)
                ++next;
            if (next < size && units[next] == Lf)
                at = next;
        }
        start = at + 1;
    }
    // The loader gives a last line its line end; a text made elsewhere may lack it.
    if (start < size)
        lines_.emplace_back(start, size);
}

QString TextFileLines::line(int line) const
{
    if (line < 0 || line >= lineCount())
        return {};
    const auto [start, end] = lines_[size_t(line)];
    QStringView units = QStringView(text_).sliced(start, end - start);
    if (!units.contains(QChar(0)))
        return cutToUnits(units, ListItemMaxUnits);
    // Rarely needed, so a line is cleaned only when it holds a U+0000.
    QString clean;
    clean.reserve(std::min<qsizetype>(units.size(), ListItemMaxUnits + 1));
    for (const QChar c : units) {
        if (c.unicode() != 0)
            clean.append(c);
        if (clean.size() > ListItemMaxUnits)
            break;
    }
    return cutToUnits(clean, ListItemMaxUnits);
}

std::optional<TextFileLines> readTextFileLines(const Store &store, int project, int kind)
{
    std::optional<QString> text = readListFileText(store, project, kind);
    if (!text)
        return std::nullopt;
    return TextFileLines(std::move(*text));
}
