#include "store/listfileappend.h"

#include "core/fileio.h"
#include "core/log.h"
#include "store/itemops.h"
#include "store/projectfiles.h"
#include "store/store.h"

#include <QFile>

namespace {

const QByteArray ByteOrderMark("\xFF\xFE", 2);
const QByteArray LineBreak("\r\0\n\0", 4);
const QByteArray LineBreakAndTerminator("\r\0\n\0\0\0", 6);

bool holdsLineBreakOrNul(const QString &item)
{
    for (const QChar c : item) {
        if (c == u'\r' || c == u'\n' || c.isNull())
            return true;
    }
    return false;
}

// Where the new lines go: after the last CR LF, over the U+0000 that a
// write-back leaves behind it; -1 when the file does not end so, or is no
// UTF-16LE file with its byte-order mark (then the loader's rules must read it).
qint64 appendOffset(QFile &file)
{
    const qint64 size = file.size();
    if (size < 2 + LineBreak.size() || size % 2 != 0)
        return -1;
    if (!file.seek(0) || file.read(2) != ByteOrderMark)
        return -1;
    const qint64 tailSize = std::min<qint64>(size - 2, LineBreakAndTerminator.size());
    if (!file.seek(size - tailSize))
        return -1;
    const QByteArray tail = file.read(tailSize);
    if (tail.endsWith(LineBreak))
        return size;
    if (tail == LineBreakAndTerminator)
        return size - 2;
    return -1;
}

}  // namespace

ListFileAppend appendItemsToListFile(Store &store, int project, const QStringList &items)
{
    ProjectRecord *record = store.projectRecord(project);
    const QString path = projectFilePath(store, project, ListSuffix);
    if (!record || path.isEmpty() || items.isEmpty())
        return ListFileAppend::NotAppendable;
    QByteArray lines;
    for (const QString &item : items) {
        if (item.isEmpty() || holdsLineBreakOrNul(item))
            return ListFileAppend::NotAppendable;
        lines += utf16LeBytes(openItemText(item)) + LineBreak;
    }
    if (tracing())
        writeLog(QByteArrayLiteral("appendItemsToListFile"));
    QFile file(path);
    // A link in the list's place is not followed (the write-back that the
    // caller falls back on refuses it too).
    if (openRegularFile(file,
                        QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly,
                        FinalLink::Refuse) != FileProblem::None)
        return ListFileAppend::NotAppendable;
    const qint64 size = file.size();
    const qint64 offset = appendOffset(file);
    if (offset < 0)
        return ListFileAppend::NotAppendable;
    // The lines are at least four bytes, so they always cover the two of a
    // terminator. A write or sync that fails (a full disk takes part of the
    // lines) is cut back off, the terminator given back, before it is told.
    if (!file.seek(offset) || !writeAll(file, lines) || !syncFileData(file.handle()))
        return cutBackAfterFailedWrite(file.handle(), offset, size) ? ListFileAppend::Failed
                                                                    : ListFileAppend::Torn;
    file.close();
    record->openCount += int(items.size());
    store.table.projectsDirty = 1;
    return ListFileAppend::Appended;
}
