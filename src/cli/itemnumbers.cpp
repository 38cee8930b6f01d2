#include "cli/itemnumbers.h"

#include "core/runtimefolder.h"
#include "store/listtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// FNV-1a over the text's code units: a fingerprint that is the same in every
// process and every build.
quint64 fingerprint(QStringView text)
{
    quint64 hash = 14695981039346656037ULL;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 1099511628211ULL;
    }
    return hash;
}

QString listingPath(const QString &dataDir, const QString &project)
{
    const QString folder = runtimeFolder();
    const QString key = QDir::cleanPath(dataDir) + QLatin1Char('\n') + project.toCaseFolded();
    return folder +
        QStringLiteral("/zorvane-cli-listing-%1").arg(fingerprint(key), 16, 16, QLatin1Char('0'));
}

// The line of item `number`: the items are the lines up to the last line end,
// the marker line left out.
std::optional<int> lineOfNumber(Store &store, int number)
{
    if (number < 1 || number > itemCount(store))
        return std::nullopt;
    const int line = number - 1;
    return line < store.list.markerLine ? line : line + 1;
}

NumberedItem itemAt(Store &store, int number, int line)
{
    NumberedItem item;
    item.number = number;
    item.line = line;
    item.active = line > store.list.markerLine;
    item.text = wholeListLine(store, line).value_or(QString());
    if (item.text.startsWith(DoneMark)) {
        item.state = ItemState::Done;
        item.text.remove(0, 1);
    } else if (item.text.startsWith(ReviewMark)) {
        item.state = ItemState::Review;
        item.text.remove(0, 1);
    }
    return item;
}

}  // namespace

int itemCount(Store &store)
{
    // Every line that ends in a line break is an item but the marker line.
    return listTextHeld(store) ? std::max(listLineCount(store) - 2, 0) : 0;
}

std::optional<NumberedItem> numberedItem(Store &store, int number)
{
    const std::optional<int> line = lineOfNumber(store, number);
    if (!line)
        return std::nullopt;
    return itemAt(store, number, *line);
}

std::vector<NumberedItem> numberedItems(Store &store)
{
    std::vector<NumberedItem> items;
    const int count = itemCount(store);
    items.reserve(size_t(count));
    for (int number = 1; number <= count; ++number)
        items.push_back(itemAt(store, number, *lineOfNumber(store, number)));
    return items;
}

void recordListing(const QString &dataDir, const QString &project,
                   const std::vector<NumberedItem> &items)
{
    QByteArray bytes(qsizetype(items.size()) * 8, Qt::Uninitialized);
    char *out = bytes.data();
    for (const NumberedItem &item : items) {
        qToLittleEndian(fingerprint(item.text), out);
        out += 8;
    }
    // Only a help against stale numbers: when it cannot be written, numbers are taken as they
    // stand.
    QFile file(listingPath(dataDir, project));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

bool differsFromListing(const QString &dataDir, const QString &project, const NumberedItem &item)
{
    QFile file(listingPath(dataDir, project));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(item.number - 1) * 8))
        return false;
    const QByteArray listed = file.read(8);
    return listed.size() == 8 &&
        qFromLittleEndian<quint64>(listed.constData()) != fingerprint(item.text);
}

bool wasListed(const QString &dataDir, const QString &project, int number)
{
    return number >= 1 && QFileInfo(listingPath(dataDir, project)).size() >= qint64(number) * 8;
}

std::vector<NumberedItem> itemsMatching(Store &store, const QString &needle)
{
    std::vector<NumberedItem> found;
    std::vector<NumberedItem> whole;
    for (NumberedItem &item : numberedItems(store)) {
        if (item.state == ItemState::Done || item.text.isEmpty() ||
            !item.text.contains(needle, Qt::CaseInsensitive))
            continue;
        if (item.text.compare(needle, Qt::CaseInsensitive) == 0)
            whole.push_back(item);
        found.push_back(std::move(item));
    }
    return whole.size() == 1 ? whole : found;
}
