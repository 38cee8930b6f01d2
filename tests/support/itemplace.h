#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace testsupport {

// An item action of zorvane-cli or of the item list, on one item.
enum class ItemAction { Complete, MoveToEnd, Archive, Add };

inline const QString WhereItWas = QStringLiteral("where it was");
inline const QString WhereItWent = QStringLiteral("where it went");

// The lines of a UTF-16 file as the program writes it (the byte-order mark
// and a write-back's closing U+0000 left out).
inline QStringList utf16Lines(const QByteArray &bytes)
{
    QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    while (text.endsWith(QChar(0)))
        text.chop(1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Where the files of a data folder (by name, with their bytes) hold `item` of
// `project` after `action` ran on it, or was told to have failed: WhereItWas
// (open in the list, and not at its end for a move to the end; in no history
// or archive line), WhereItWent (struck from the list and in the history, in
// the archive too for an archive; once at the end of the list for a move to
// the end or an addition), or else what was found.
inline QString placeOfItem(const QMap<QString, QByteArray> &folder, const QString &project,
                           ItemAction action, const QString &item)
{
    const QStringList list = utf16Lines(folder.value(project + QStringLiteral(".txt")));
    const QStringList archive = utf16Lines(folder.value(project + QStringLiteral("_Archive.txt")));
    const QStringList history = utf16Lines(folder.value(project + QStringLiteral("_History.txt")));
    const auto isItem = [&item](const QString &line) {
        return line == item || line == QChar(0x00B1) + item;
    };
    const qsizetype open = std::count_if(list.begin(), list.end(), isItem);
    const bool atTheEnd = !list.isEmpty() && isItem(list.last());
    const qsizetype archived = archive.count(item);
    // "05.03,14:07 - x item": the mark after the stamp's 14 characters.
    const auto historyLines = [&](QChar mark) {
        return std::count_if(history.begin(), history.end(), [&](const QString &line) {
            return line.mid(14) == mark + QLatin1Char(' ') + item;
        });
    };
    const qsizetype completed = historyLines(u'x');
    const qsizetype moved = historyLines(QChar(0x00BB));
    const qsizetype archivedLines = historyLines(u'a');
    const qsizetype historyOfIt = completed + moved + archivedLines;
    const QString found = QStringLiteral("open in the list %1 times%2, in the archive %3 times, "
                                         "history lines x %4, \u00BB %5, a %6")
                              .arg(open)
                              .arg(atTheEnd ? QStringLiteral(" (last)") : QString())
                              .arg(archived)
                              .arg(completed)
                              .arg(moved)
                              .arg(archivedLines);
    bool was = open == 1 && archived == 0 && historyOfIt == 0;
    bool went = false;
    switch (action) {
    case ItemAction::Complete:
        went = open == 0 && archived == 0 && completed == 1 && historyOfIt == 1;
        break;
    case ItemAction::MoveToEnd:
        was = was && !atTheEnd;
        went = open == 1 && atTheEnd && archived == 0 && moved == 1 && historyOfIt == 1;
        break;
    case ItemAction::Archive:
        went =
            open == 0 && archived == 1 && archivedLines == 1 && completed == 1 && historyOfIt == 2;
        break;
    case ItemAction::Add:
        was = open == 0 && historyOfIt == 0;
        went = open == 1 && atTheEnd && historyOfIt == 0;
        break;
    }
    return was ? WhereItWas : went ? WhereItWent : found;
}

}  // namespace testsupport
