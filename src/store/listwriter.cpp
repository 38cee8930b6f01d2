/*
 * Writes list texts to their files one at a time on a background thread that the first start()
 * creates. run() takes the front of the queue, saves it with the mutex released and files the
 * result in outcomes_, which finish() hands over once the queue is empty and no write is running.
 * Everything the threads share is guarded by the one mutex, so a caller can ask about a running
 * write without waiting for the disk. The save itself streams a text's pieces through PieceWriter
 * into an atomic file replacement.
 */
#include "store/listwriter.h"

#include "core/fileio.h"

#include <QFile>
#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace {

// Short pieces (the marks, the runs between two marked lines) are gathered
// into one write; long runs go to the file as they are held.
constexpr qsizetype GatherUnits = 16 * 1024;

// What is still gathered when the writer is destroyed is lost, so flush() has to be the last call.
class PieceWriter {
public:
    explicit PieceWriter(QIODevice &device) : device_(device) { gathered_.reserve(GatherUnits); }

    bool units(const char16_t *units, qsizetype count)
    {
        // Where memory is already little-endian a long run is the file's bytes as it stands and
        // goes out uncopied, after a flush that keeps it behind the units gathered earlier. On a
        // big-endian machine long runs take the loop too, which swaps each unit.
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            if (count >= GatherUnits)
                return flush() && write(reinterpret_cast<const char *>(units), count * 2);
        }
        for (qsizetype i = 0; i < count; ++i) {
            // Flushing only when a further unit meets a full buffer keeps it within the 16384
            // units (32768 bytes) reserved at the start.
            if (gathered_.size() == GatherUnits && !flush())
                return false;
            gathered_.push_back(qToLittleEndian(units[i]));
        }
        return true;
    }

    bool flush()
    {
        const bool ok = write(reinterpret_cast<const char *>(gathered_.data()),
                              qsizetype(gathered_.size()) * 2);
        gathered_.clear();
        return ok;
    }

private:
    bool write(const char *bytes, qsizetype count)
    {
        // The array only borrows the bytes, so they must stay unchanged until writeAll returns.
        return writeAll(device_, QByteArray::fromRawData(bytes, count));
    }

    QIODevice &device_;
    std::vector<char16_t> gathered_;
};

// A run of review-marked lines, line by line.
bool writeReviewRun(PieceWriter &out, const char16_t *units, const KeptPiece &piece)
{
    static constexpr char16_t mark = ReviewMark.unicode();
    const char16_t *at = units + piece.start;
    const char16_t *const end = at + piece.length;
    // A run that begins in the middle of a line gets no mark before its first units.
    bool lineStart = piece.startsLine;
    while (at < end) {
        // No mark goes before an empty line, a line marked done or one that already carries the
        // review mark.
        if (lineStart && *at != u'\r' && *at != DoneMark.unicode() && *at != mark &&
            !out.units(&mark, 1))
            return false;
        const qsizetype left = end - at;
        const qsizetype cr = QStringView(at, left).indexOf(u'\r');
        // A step covers the line, its carriage return and the unit after that: in "ab\r\ncd" cr is
        // 2, so four units go out and the next line starts at "cd". The minimum keeps the step
        // inside the piece when the carriage return is its last unit.
        const qsizetype next = cr < 0 ? left : std::min(cr + 2, left);
        if (!out.units(at, next))
            return false;
        at += next;
        lineStart = true;
    }
    return true;
}

}  // namespace

bool writeKeptText(QIODevice &device, const KeptText &text)
{
    if (!text.units)
        return false;
    PieceWriter out(device);
    const char16_t *units = text.units->data();
    for (const KeptPiece &piece : text.pieces) {
        bool ok;
        // A length of 0 does not mean an empty piece: the piece then stands for the one unit it
        // carries itself.
        if (piece.length == 0)
            ok = out.units(&piece.unit, 1);
        else if (piece.reviewMarks)
            ok = writeReviewRun(out, units, piece);
        else
            ok = out.units(units + piece.start, piece.length);
        if (!ok)
            return false;
    }
    return out.flush();
}

bool saveKeptText(const QString &path, const KeptText &text)
{
    return saveFileAtomicallyFrom(path,
                                  [&text](QIODevice &file) { return writeKeptText(file, text); });
}

namespace {

FileIdentity identityOfStatus(const struct stat &status)
{
    // The time is in whole milliseconds, cut and not rounded: 5 s and 250999999 ns give 5250.
    return FileIdentity {qint64(status.st_size),
                         qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000,
                         quint64(status.st_ino)};
}

}  // namespace

FileIdentity fileIdentityAt(const QString &path)
{
    struct stat status { };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return identityOfStatus(status);
}

FileIdentity fileIdentityOf(const QFile &file)
{
    struct stat status { };
    // Asks the open descriptor, so the answer is about the file that was opened even if another
    // has since taken its path.
    if (::fstat(file.handle(), &status) != 0)
        return {};
    return identityOfStatus(status);
}

ListWriter::~ListWriter()
{
    {
        // Set under the mutex, or the thread could test its condition, miss the change and then
        // sleep through the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ListWriter::start(ListWrite write, std::function<void()> closingEnded)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Queued {std::move(write), std::move(closingEnded)});
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

WriteOutcomes ListWriter::finish()
{
    std::unique_lock lock(mutex_);
    // The running write has already left the queue, so an empty queue alone does not mean that all
    // is written.
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return std::exchange(outcomes_, {});
}

bool ListWriter::unsettled()
{
    std::lock_guard lock(mutex_);
    return !queue_.empty() || writing_ || !outcomes_.failedKeys.empty() ||
        !outcomes_.failedClosing.empty() || !outcomes_.savedClosingKeys.empty();
}

bool ListWriter::handles(const QString &key)
{
    std::lock_guard lock(mutex_);
    const auto named = [&key](const auto &queued) { return queued.write.key == key; };
    const auto keyed = [&key](const QString &k) { return k == key; };
    return (writing_ && writingKey_ == key) || std::any_of(queue_.begin(), queue_.end(), named) ||
        std::any_of(outcomes_.failedKeys.begin(), outcomes_.failedKeys.end(), keyed) ||
        std::any_of(outcomes_.failedClosing.begin(), outcomes_.failedClosing.end(),
                    [&key](const ListWrite &write) { return write.key == key; }) ||
        std::any_of(outcomes_.savedClosingKeys.begin(), outcomes_.savedClosingKeys.end(), keyed);
}

std::optional<KeptText> ListWriter::pendingText(const QString &key)
{
    std::lock_guard lock(mutex_);
    const auto named = [&key](const auto &queued) { return queued.write.key == key; };
    // Searched from newest to oldest: the back of the queue, then the running write, which was
    // queued before all that still wait, then the failed closing writes from the last.
    const auto queued = std::find_if(queue_.rbegin(), queue_.rend(), named);
    if (queued != queue_.rend())
        return queued->write.text;
    if (writing_ && writingKey_ == key)
        return writingText_;
    const std::vector<ListWrite> &failed = outcomes_.failedClosing;
    const auto closing = std::find_if(failed.rbegin(), failed.rend(),
                                      [&key](const ListWrite &write) { return write.key == key; });
    if (closing != failed.rend())
        return closing->text;
    return std::nullopt;
}

void ListWriter::hold(bool held)
{
    {
        std::lock_guard lock(mutex_);
        held_ = held;
    }
    wake_.notify_all();
}

// closingEnded is called with the mutex held, so it must not call back into this writer, which
// would deadlock; it should only pass the news on to another thread.
void ListWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping overrides held_, and the thread returns only once the queue is empty, so writes
        // still queued at the end are carried out first.
        wake_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !held_); });
        if (queue_.empty())
            return;
        Queued queued = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock that emptied the queue, so finish() cannot slip in between and
        // take the write for done.
        writing_ = true;
        writingKey_ = queued.write.key;
        writingText_ = queued.write.text;
        lock.unlock();
        ListWrite &write = queued.write;
        const bool closing = bool(queued.closingEnded);
        const bool saved = saveKeptText(write.path, write.text);
        const FileIdentity written =
            saved && !closing ? fileIdentityAt(write.path) : FileIdentity {};
        // Only a failed closing write still needs its text here, to go into the outcomes.
        if (saved || !closing)
            write.text = KeptText {};
        lock.lock();
        writing_ = false;
        // Let go with the outcome, so that pendingText never misses the text
        // of a failed closing write; its units are freed outside the lock.
        KeptText letGo = std::exchange(writingText_, {});
        if (!saved && closing)
            outcomes_.failedClosing.push_back(std::move(write));
        else if (!saved)
            outcomes_.failedKeys.push_back(write.key);
        else if (closing)
            outcomes_.savedClosingKeys.push_back(write.key);
        else
            outcomes_.savedHeld.emplace_back(write.key, written);
        // Told before a waiting finish() returns, so the outcome is never
        // taken in before the store's thread has been told of it.
        if (closing)
            queued.closingEnded();
        idle_.notify_all();
        lock.unlock();
        // The last reference may free a large text, which would keep other threads waiting if the
        // mutex were held.
        letGo = KeptText {};
        lock.lock();
    }
}
