/*
 * Stores replies by request id in one file: a magic number, a count, then the entries, oldest
 * first. Both public functions start from readJournal, which yields an empty list for a journal it
 * cannot use, so the next journalReply then writes a new one holding just its own entry. As
 * journalReply reads, changes and rewrites the whole file, two at once could lose an entry; hence
 * the need to hold the instance lock.
 */
#include "cli/replyjournal.h"

#include "cli/protocol.h"
#include "core/fileio.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <vector>

#include <unistd.h>

namespace {

constexpr quint32 JournalMagic = 0x5a524a31;  // "ZRJ1"
constexpr auto StreamVersion = QDataStream::Qt_6_0;
// Far more than JournalledReplies replies of the commands that change data.
constexpr qint64 MaxJournalBytes = qint64(4) << 20;

struct Entry {
    QByteArray id;
    Reply reply;
};

// The entries of the journal, oldest first; none when there is no journal or
// it cannot be trusted: one that another user could have put there would let
// them answer for a command that was never carried out.
std::vector<Entry> readJournal()
{
    const QString path = instanceJournalPath();
    const QFileInfo info(path);
    if (!info.exists() || info.ownerId() != ::getuid() || info.size() > MaxJournalBytes)
        return {};
    QFile file(path);
    if (openRegularFile(file, QIODevice::ReadOnly) != FileProblem::None)
        return {};
    const std::optional<QByteArray> bytes = readRest(file);
    if (!bytes)
        return {};
    QDataStream in(*bytes);
    in.setVersion(StreamVersion);
    quint32 magic = 0;
    qint32 count = 0;
    in >> magic >> count;
    // The count is checked before it sizes the vector, so a damaged one cannot ask for a huge
    // allocation. Lowering JournalledReplies to 32 would make an existing journal of 48 read as
    // none.
    if (in.status() != QDataStream::Ok || magic != JournalMagic || count < 0 ||
        count > JournalledReplies)
        return {};
    std::vector<Entry> entries(static_cast<size_t>(count));
    for (Entry &entry : entries) {
        qint32 exitCode = 0;
        in >> entry.id >> exitCode >> entry.reply.out >> entry.reply.err;
        entry.reply.exitCode = exitCode;
    }
    // One check after the loop is enough, because a stream keeps its first error; a single
    // incomplete entry discards them all.
    if (in.status() != QDataStream::Ok)
        return {};
    return entries;
}

}  // namespace

std::optional<Reply> journalledReply(const QByteArray &id)
{
    if (id.isEmpty())
        return std::nullopt;
    const std::vector<Entry> entries = readJournal();
    const auto found = std::find_if(entries.rbegin(), entries.rend(),
                                    [&id](const Entry &entry) { return entry.id == id; });
    if (found == entries.rend())
        return std::nullopt;
    return found->reply;
}

bool journalReply(const QByteArray &id, const Reply &reply)
{
    if (id.isEmpty())
        return false;
    std::vector<Entry> entries = readJournal();
    // An id recorded again moves to the newest place, so it occurs once and is dropped last.
    std::erase_if(entries, [&id](const Entry &entry) { return entry.id == id; });
    entries.push_back({id, reply});
    // With 48 entries kept, a new id makes 49, and the one at the front goes.
    if (entries.size() > size_t(JournalledReplies))
        entries.erase(entries.begin(), entries.end() - JournalledReplies);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << JournalMagic << qint32(entries.size());
    for (const Entry &entry : entries)
        out << entry.id << qint32(entry.reply.exitCode) << entry.reply.out << entry.reply.err;
    return saveFileAtomically(instanceJournalPath(), bytes);
}
