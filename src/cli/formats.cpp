/*
 * Turns typed words, import files and history lines into texts the commands can use, and numbered
 * items into plain text, CSV or JSON. An import is decoded first, then split by lines or passed
 * through csvRecords() and itemsOfCsv(), and blank items are dropped last; a step that fails gives
 * a reason and no items at all. Import results are not cut to the item length here: the caller
 * passes them through entryText(). Nothing is kept between calls except compiled regular
 * expressions.
 */
#include "cli/formats.h"

#include "core/textcut.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// itemsOfCsv() tests for the exact word "done", so changing it here would make a re-imported
// export bring finished items back.
QString stateName(ItemState state)
{
    switch (state) {
    case ItemState::Done:
        return QStringLiteral("done");
    case ItemState::Review:
        return QStringLiteral("review");
    case ItemState::Open:
        break;
    }
    return QStringLiteral("open");
}

QString partName(const NumberedItem &item)
{
    return item.active ? QStringLiteral("active") : QStringLiteral("backlog");
}

// Quotes a field only when it holds a quote, comma or line break, and doubles the quotes inside:
// say "hi" becomes "say ""hi""".
QString csvField(const QString &field)
{
    static const QRegularExpression needsQuotes(QStringLiteral("[\",\r\n]"));
    if (!field.contains(needsQuotes))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// UTF-16LE or UTF-8 after their byte-order marks, else UTF-8; nullopt when it is none of them.
std::optional<QString> decodedText(const QByteArray &bytes)
{
    // The decoding happens on the assignment to text, so hasError() must be asked after it.
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        QString text = decoder(bytes.sliced(2));
        return decoder.hasError() ? std::nullopt : std::optional<QString>(text);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    // UTF-16 without its mark can pass as valid UTF-8, since "A" is the bytes 41 00; the zero
    // character gives it away.
    if (decoder.hasError() || text.contains(QChar(0)))
        return std::nullopt;
    return text;
}

// RFC 4180 records: fields split by commas, records by CR LF (a bare LF or CR
// is taken too), a field in double quotes may hold commas, line breaks and
// doubled quotes. nullopt for a quote that is never closed or text after one.
std::optional<std::vector<QStringList>> csvRecords(const QString &text)
{
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    // quoted is true inside an open quote. afterQuote is true once it has closed, when only a
    // comma, a line break or the end of the text may follow.
    bool quoted = false;
    bool afterQuote = false;
    const auto endRecord = [&] {
        record.append(field);
        field.clear();
        // A blank line gives one empty field and is dropped, but a line holding just "" is kept,
        // because afterQuote shows that the empty field was written on purpose.
        if (record.size() > 1 || !record.front().isEmpty() || afterQuote)
            records.push_back(record);
        record.clear();
        afterQuote = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"') {
                field.append(c);
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                // A doubled quote inside quotes stands for one: it is added once and the second is
                // stepped over.
                field.append(c);
                ++i;
            } else {
                quoted = false;
                afterQuote = true;
            }
        } else if (c == u',') {
            record.append(field);
            field.clear();
            afterQuote = false;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRecord();
        } else if (afterQuote) {
            return std::nullopt;
        } else if (c == u'"' && field.isEmpty()) {
            // A quote opens a quoted field only at the field's start; in 5" pipe it is an ordinary
            // character.
            quoted = true;
        } else {
            field.append(c);
        }
    }
    if (quoted)
        return std::nullopt;
    // Ends a last record that has no line break after it. After a final line break all three are
    // empty, so no extra record appears.
    if (!field.isEmpty() || !record.isEmpty() || afterQuote)
        endRecord();
    return records;
}

QStringList itemsOfCsv(const std::vector<QStringList> &records)
{
    QStringList items;
    if (records.empty())
        return items;
    const QStringList &first = records.front();
    const auto columnNamed = [&first](const char *name) {
        for (qsizetype i = 0; i < first.size(); ++i)
            if (first[i].trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    };
    const qsizetype textColumn = columnNamed("text");
    const qsizetype stateColumn = columnNamed("state");
    // Without a "text" column the first record counts as data, and a "state" column is then
    // ignored.
    const bool hasHeader = textColumn >= 0;
    for (size_t r = hasHeader ? 1 : 0; r < records.size(); ++r) {
        const QStringList &fields = records[r];
        // An exported row such as 2,active,done,Buy milk is passed over. Rows too short to have a
        // state are kept.
        if (hasHeader && stateColumn >= 0 && stateColumn < fields.size() &&
            fields[stateColumn].trimmed() == u"done")
            continue;
        const qsizetype column = hasHeader ? textColumn : 0;
        // A row that ends before the wanted column adds nothing.
        if (column < fields.size())
            items.append(fields[column]);
    }
    return items;
}

// Besides the control codes this takes U+2028 and U+2029, the line and paragraph separators, which
// would also break an item's line.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c == u'\u2028' ||
        c == u'\u2029';
}

}  // namespace

QString entryText(const QStringList &words)
{
    QString text = words.join(QLatin1Char(' '));
    // Replacing one for one before the cut keeps the length, so callers can tell from a shorter
    // result that the text was cut.
    for (QChar &c : text) {
        if (isControl(c))
            c = QLatin1Char(' ');
    }
    return cutToUnits(text, EntryTextLimit);
}

// Items under review count as open here and are written too, without a mark.
QByteArray exportedText(const std::vector<NumberedItem> &items)
{
    QString text;
    for (const NumberedItem &item : items) {
        if (item.state != ItemState::Done)
            text += item.text + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QByteArray exportedCsv(const std::vector<NumberedItem> &items)
{
    // itemsOfCsv() finds its columns by the names "text" and "state", so this header and that
    // lookup must agree. Only the text can need quoting; the other fields are numbers or fixed
    // words.
    QString text = QStringLiteral("number,part,state,text\r\n");
    for (const NumberedItem &item : items)
        text += QString::number(item.number) + QLatin1Char(',') + partName(item) +
            QLatin1Char(',') + stateName(item.state) + QLatin1Char(',') + csvField(item.text) +
            QStringLiteral("\r\n");
    return text.toUtf8();
}

QByteArray exportedJson(const QString &project, const std::vector<NumberedItem> &items)
{
    QJsonArray array;
    for (const NumberedItem &item : items)
        array.append(QJsonObject {{QStringLiteral("number"), item.number},
                                  {QStringLiteral("part"), partName(item)},
                                  {QStringLiteral("state"), stateName(item.state)},
                                  {QStringLiteral("text"), item.text}});
    // QJsonObject sorts its keys, so "items" is written ahead of "project" whatever the order
    // given here.
    const QJsonObject list {{QStringLiteral("project"), project}, {QStringLiteral("items"), array}};
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

// error must point to a string, and is written only when nullopt is returned.
std::optional<QStringList> importedItems(const QByteArray &bytes, bool csv, QString *error)
{
    const std::optional<QString> text = decodedText(bytes);
    if (!text) {
        *error = QStringLiteral("it is not UTF-8 or UTF-16 text");
        return std::nullopt;
    }
    QStringList items;
    if (csv) {
        const std::optional<std::vector<QStringList>> records = csvRecords(*text);
        if (!records) {
            *error = QStringLiteral("it is not valid CSV (a quoted field is not closed properly)");
            return std::nullopt;
        }
        items = itemsOfCsv(*records);
    } else {
        // CR LF is tried first, so it counts as one break and not two.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        items = text->split(lineBreak);
    }
    // Trimming serves the test alone; items that stay keep their leading and trailing blanks.
    items.removeIf([](const QString &item) { return item.trimmed().isEmpty(); });
    return items;
}

QStringList historyLinesSince(const QStringList &lines, const QDate &since, const QDate &today)
{
    static const QRegularExpression stamp(QStringLiteral("^(\\d\\d)\\.(\\d\\d),\\d\\d:\\d\\d - "));
    int year = today.year();
    // Month and day as one number make dates comparable without a year: 28 December is 1228, 3
    // January is 103.
    int laterMonthDay = today.month() * 100 + today.day();
    // Walked from the newest line back; a line keeps the date it falls under.
    qsizetype firstKept = lines.size();
    QDate dateOfLine = today;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch match = stamp.match(lines[i]);
        if (match.hasMatch()) {
            const int day = match.captured(1).toInt();
            const int month = match.captured(2).toInt();
            const int monthDay = month * 100 + day;
            // With today 10 January 2024, a line of 03.01 (103, not above 110) stays in 2024; the
            // older 28.12 before it (1228, above 103) falls in 2023.
            if (monthDay > laterMonthDay)
                --year;
            laterMonthDay = monthDay;
            // 29 February of a year that has none was written in a leap year before.
            dateOfLine = QDate(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
        }
        // A stamp with an impossible month gives an invalid date, which does not end the walk, so
        // its line is kept.
        if (dateOfLine.isValid() && dateOfLine < since)
            break;
        firstKept = i;
    }
    // Lines without a time stamp right after the cut go with the line before them.
    if (firstKept > 0) {
        // Walking back, a line without a stamp took the date of the newer line after it, so one
        // belonging to the last dropped entry may have been kept; it is dropped here. With
        // firstKept at 0 nothing older was cut, and such lines stay.
        while (firstKept < lines.size() && !stamp.match(lines[firstKept]).hasMatch())
            ++firstKept;
    }
    return lines.mid(firstKept);
}
