/*
 * Turns a project's items, history, archive and search results into plain text, CSV or JSON bytes,
 * and reads text or CSV bytes back into item texts. It works only on what it is handed and touches
 * no file or store itself. On import, bytes are decoded first, then split into lines or CSV
 * records, and blank items are dropped last. The history functions share one stamp pattern and one
 * dating helper, which must be fed lines from the newest back because the stamps carry no year.
 */
#include "cli/formats.h"

#include "core/textcut.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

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

// A field is quoted only when it holds a quote, comma or line break, so a,b becomes "a,b" and 5"
// pipe becomes "5"" pipe". csvRecords undoes exactly this.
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
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        // The decoder runs when its result is converted to QString, so hasError has to be asked
        // after this line.
        QString text = decoder(bytes.sliced(2));
        return decoder.hasError() ? std::nullopt : std::optional<QString>(text);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    // A NUL is valid UTF-8, so the decoder lets it through. The check turns away UTF-16 without a
    // mark, where a plain letter such as a is stored as the bytes 61 00.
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
    bool quoted = false;
    // True from a closing quote to the next separator. It also tells a quoted empty field from no
    // field at all.
    bool afterQuote = false;
    // Drops a blank line, which arrives as one empty unquoted field, but keeps a line holding just
    // "" or a single comma. afterQuote is read here before it is reset for the next record.
    const auto endRecord = [&] {
        record.append(field);
        field.clear();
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
                // Two quotes inside a quoted field stand for one: "a""b" yields a"b. The second is
                // skipped so that it is not taken as the closing quote.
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
            // After a closing quote only a comma, a line break or the end may follow; even a blank
            // there fails the whole text.
            return std::nullopt;
        } else if (c == u'"' && field.isEmpty()) {
            // A quote opens a quoted field only as its first character. In a"b it is an ordinary
            // character.
            quoted = true;
        } else {
            field.append(c);
        }
    }
    if (quoted)
        return std::nullopt;
    // Finishes a last line that has no line break. After a final break all three are clear, so no
    // extra record is added; a text ending in a comma still gets its empty last field.
    if (!field.isEmpty() || !record.isEmpty() || afterQuote)
        endRecord();
    return records;
}

// The first record counts as a header only if one of its fields is "text", in any letter case.
// With exportedCsv's header the text column is 3 and the state column 2. Without a header, the
// first field of each record is an item, the first record's included, and no state is looked at.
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
    const bool hasHeader = textColumn >= 0;
    for (size_t r = hasHeader ? 1 : 0; r < records.size(); ++r) {
        const QStringList &fields = records[r];
        // Done rows are left out, as exportedText does. The word must be lower case, and a row too
        // short to have a state is not skipped here.
        if (hasHeader && stateColumn >= 0 && stateColumn < fields.size() &&
            fields[stateColumn].trimmed() == u"done")
            continue;
        const qsizetype column = hasHeader ? textColumn : 0;
        // A row that ends before the text column gives no item.
        if (column < fields.size())
            items.append(fields[column]);
    }
    return items;
}

QJsonObject itemObject(const NumberedItem &item)
{
    return QJsonObject {{QStringLiteral("number"), item.number},
                        {QStringLiteral("part"), partName(item)},
                        {QStringLiteral("state"), stateName(item.state)},
                        {QStringLiteral("text"), item.text}};
}

// QJsonObject keeps its keys sorted, so the output order does not follow the order in which
// callers list them.
QByteArray jsonBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Matches a start such as "05.03,14:07 - " and captures day, month and time. The match takes in
// the dash and its blanks, so its end is where the action mark begins. Only digits are checked,
// not ranges: 99.99 matches too, and callers must test the resulting date or time.
const QRegularExpression &historyStamp()
{
    static const QRegularExpression stamp(
        QStringLiteral("^(\\d\\d)\\.(\\d\\d),(\\d\\d:\\d\\d) - "));
    return stamp;
}

// The dates of a history's lines, walked from the newest line back: the file
// gives day and month, and the year is today's, one less each time the dates
// go forward on the way back. A line keeps the date of the last stamp seen.
class HistoryDating {
public:
    explicit HistoryDating(const QDate &today)
        : year_(today.year()), laterMonthDay_(today.month() * 100 + today.day()), date_(today)
    { }

    // The date the line falls under; its stamp when it has one.
    QDate dateOf(const QRegularExpressionMatch &stamp)
    {
        // A line without a stamp takes the date of the newer line visited before it, or today if
        // no stamp has been seen yet.
        if (!stamp.hasMatch())
            return date_;
        const int day = stamp.captured(1).toInt();
        const int month = stamp.captured(2).toInt();
        const int monthDay = month * 100 + day;
        // With today 10 January (110), a stamp of 28.12 gives 1228, which is greater, so the year
        // drops by one. A following 30.11 gives 1130 and stays in that year. Equal days stay in
        // the same year as well.
        if (monthDay > laterMonthDay_)
            --year_;
        laterMonthDay_ = monthDay;
        // 29 February was written in a leap year: the last one before.
        if (month == 2 && day == 29)
            while (!QDate::isLeapYear(year_))
                --year_;
        // An impossible day such as 31.02 makes an invalid date, which is also handed to the
        // unstamped lines that follow until the next stamp.
        date_ = QDate(year_, month, day);
        return date_;
    }

private:
    int year_;
    // Month * 100 + day of the stamp visited last, or of today at the start; numbers of this form
    // compare in calendar order.
    int laterMonthDay_;
    QDate date_;
};

// What a history line says after its stamp: the mark of its action, a blank and the item.
QJsonValue historyAction(QStringView rest, QStringView *text)
{
    // The marks must match those in the history lines; the names are what readers of the JSON see.
    // "x Buy milk" gives "completed" and the text "Buy milk". The text is a view into the caller's
    // line, which has to outlive it.
    static constexpr std::pair<char16_t, const char *> Actions[] = {{u'x', "completed"},
                                                                    {u'\u00BB', "moved-to-end"},
                                                                    {u'a', "archived"},
                                                                    {u'\u00AB', "undone"},
                                                                    {u'e', "edited"}};
    *text = rest;
    // Without a mark and a blank the action is null and the whole rest stays as text, as it does
    // for an unknown mark.
    if (rest.size() < 2 || rest[1] != u' ')
        return QJsonValue::Null;
    for (const auto &[mark, name] : Actions) {
        if (rest[0] == QChar(mark)) {
            *text = rest.sliced(2);
            return QString::fromLatin1(name);
        }
    }
    return QJsonValue::Null;
}

// Covers the two control ranges, DEL, and the Unicode line and paragraph separators, which are not
// control characters but do break lines.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c == u'\u2028' ||
        c == u'\u2029';
}

}  // namespace

// Keeps an entry on one line: the words "buy" and "milk\nnow" become "buy milk now". Each
// replacement is one for one, so the length changes only in the cut at the end.
QString entryText(const QStringList &words)
{
    QString text = words.join(QLatin1Char(' '));
    for (QChar &c : text) {
        if (isControl(c))
            c = QLatin1Char(' ');
    }
    return cutToUnits(text, EntryTextLimit);
}

// Plain lines have no place for a state, so done items are left out; otherwise they would come
// back as open ones on import.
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
    // itemsOfCsv finds its columns by the names "text" and "state". If "text" were renamed here,
    // the file would be read as having no header and the numbers would become the items.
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
        array.append(itemObject(item));
    return jsonBytes({{QStringLiteral("project"), project}, {QStringLiteral("items"), array}});
}

// On failure the reason goes to error, which must not be null; on success error is left untouched.
// An empty file is no failure and gives an empty list.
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
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        items = text->split(lineBreak);
    }
    // Removes what blank lines and the final line break leave behind. Trimming serves only the
    // test, so kept items retain their outer blanks.
    items.removeIf([](const QString &item) { return item.trimmed().isEmpty(); });
    return items;
}

QStringList historyLinesSince(const QStringList &lines, const QDate &since, const QDate &today)
{
    HistoryDating dating(today);
    // Walked from the newest line back; a line keeps the date it falls under.
    qsizetype firstKept = lines.size();
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QDate dateOfLine = dating.dateOf(historyStamp().match(lines[i]));
        // An invalid date does not stop the walk, so a line with an impossible stamp is kept along
        // with the newer ones.
        if (dateOfLine.isValid() && dateOfLine < since)
            break;
        firstKept = i;
    }
    // Lines without a time stamp right after the cut go with the line before them.
    if (firstKept > 0) {
        // For the lines "01.03,…", "note", "05.03,…" and a start of 3 March, the walk gives "note"
        // the date 5 March and stops at index 0 with firstKept 1. The note belongs to the older
        // line above it, so this moves the cut to 2. With nothing cut, leading unstamped lines
        // stay.
        while (firstKept < lines.size() && !historyStamp().match(lines[firstKept]).hasMatch())
            ++firstKept;
    }
    return lines.mid(firstKept);
}

QByteArray projectsJson(const std::vector<const ProjectRecord *> &records, bool sameDay)
{
    QJsonArray array;
    // completedToday is reported as 0 unless sameDay is set, whatever count the record holds.
    for (const ProjectRecord *record : records)
        array.append(
            QJsonObject {{QStringLiteral("name"), record->nameString()},
                         {QStringLiteral("open"), record->openCount},
                         {QStringLiteral("completed"), record->completedTotal},
                         {QStringLiteral("completedToday"), sameDay ? record->completedToday : 0}});
    return jsonBytes({{QStringLiteral("projects"), array}});
}

QByteArray listingJson(const QString &project, int page, const std::vector<NumberedItem> &items)
{
    QJsonArray array;
    for (const NumberedItem &item : items)
        array.append(itemObject(item));
    QJsonObject object {{QStringLiteral("project"), project}, {QStringLiteral("items"), array}};
    // A page of 0 or less means the listing is not paged, and the key is left out.
    if (page > 0)
        object.insert(QStringLiteral("page"), page);
    return jsonBytes(object);
}

QByteArray historyJson(const QString &project, const QStringList &lines, const QDate &today)
{
    HistoryDating dating(today);
    // Sized up front so that the walk from the newest line back can fill entries by index, while
    // the output keeps the order of the lines.
    std::vector<QJsonObject> entries(size_t(lines.size()));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch stamp = historyStamp().match(lines[i]);
        const QDate date = dating.dateOf(stamp);
        QJsonObject &entry = entries[size_t(i)];
        if (!stamp.hasMatch()) {
            // The date stays null here, although dateOf returned an inherited one: only a line's
            // own stamp is reported.
            entry = {{QStringLiteral("date"), QJsonValue::Null},
                     {QStringLiteral("time"), QJsonValue::Null},
                     {QStringLiteral("action"), QJsonValue::Null},
                     {QStringLiteral("text"), lines[i]}};
            continue;
        }
        // Parsed only to check the range: 25:70 fits the stamp pattern but is written as null.
        const QTime time = QTime::fromString(stamp.captured(3), QStringLiteral("hh:mm"));
        QStringView text;
        const QJsonValue action =
            historyAction(QStringView(lines[i]).sliced(stamp.capturedEnd()), &text);
        entry = {{QStringLiteral("date"),
                  date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue::Null},
                 {QStringLiteral("time"),
                  time.isValid() ? QJsonValue(stamp.captured(3)) : QJsonValue::Null},
                 {QStringLiteral("action"), action},
                 {QStringLiteral("text"), text.toString()}};
    }
    QJsonArray array;
    for (QJsonObject &entry : entries)
        array.append(std::move(entry));
    return jsonBytes({{QStringLiteral("project"), project}, {QStringLiteral("entries"), array}});
}

QByteArray archiveJson(const QString &project, const QStringList &lines)
{
    QJsonArray array;
    // Numbers are positions in the given lines, counted from 1.
    for (qsizetype i = 0; i < lines.size(); ++i)
        array.append(QJsonObject {{QStringLiteral("number"), int(i + 1)},
                                  {QStringLiteral("text"), lines[i]}});
    return jsonBytes({{QStringLiteral("project"), project}, {QStringLiteral("items"), array}});
}

QByteArray foundJson(const std::vector<FoundItem> &found)
{
    QJsonArray array;
    for (const FoundItem &item : found) {
        // Only an item found in the list has a number, part and state; one from the archive or
        // history carries just its text. Any kind other than list or archive is labelled
        // "history".
        QJsonObject object = item.kind == ListKindList
            ? itemObject(item.item)
            : QJsonObject {{QStringLiteral("text"), item.item.text}};
        object.insert(QStringLiteral("project"), item.project);
        object.insert(QStringLiteral("in"),
                      item.kind == ListKindList          ? QStringLiteral("list")
                          : item.kind == ListKindArchive ? QStringLiteral("archive")
                                                         : QStringLiteral("history"));
        array.append(object);
    }
    return jsonBytes(QJsonObject {{QStringLiteral("found"), array}});
}
