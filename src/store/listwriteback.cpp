#include "store/listwriteback.h"

#include "core/appcontext.h"
#include "core/fileio.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Short pieces (the marks, the runs between two marked lines) are gathered
// into one write; long runs go to the file as they are held.
constexpr qsizetype GatherUnits = 16 * 1024;

class PieceWriter {
public:
    explicit PieceWriter(QIODevice &device) : device_(device) { gathered_.reserve(GatherUnits); }

    bool units(const char16_t *units, qsizetype count)
    {
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            if (count >= GatherUnits)
                return flush() && write(reinterpret_cast<const char *>(units), count * 2);
        }
        for (qsizetype i = 0; i < count; ++i) {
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
    bool write(const char *bytes, qint64 count)
    {
        while (count > 0) {
            const qint64 n = device_.write(bytes, count);
            if (n <= 0)
                return false;
            bytes += n;
            count -= n;
        }
        return true;
    }

    QIODevice &device_;
    std::vector<char16_t> gathered_;
};

void settleClosingWrites();
std::function<void()> closingWritesEndedHandler;

struct ListWrite {
    FailedClosingWrite what;
    // The list's screen closed with this write: its text is no longer held, so
    // a failed write is kept whole for the store to hold again.
    bool closing = false;
};

// What the queued writes came to since they were last taken in.
struct WriteOutcomes {
    std::vector<int> failedProjects;  // writes of a list that stayed held
    std::vector<FailedClosingWrite> failedClosing;
};

// One thread that writes the queued list files in order. It is started by
// the first write and ends with the program, after the last queued write.
class ListWriter {
public:
    ~ListWriter()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void start(ListWrite write)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(write));
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    // Waits for every queued write; returns what the writes came to.
    WriteOutcomes finish()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
        return std::exchange(outcomes_, {});
    }

    // Whether a write is queued or running, or one has ended that finish()
    // has not taken in yet; does not wait.
    bool unsettled()
    {
        std::lock_guard lock(mutex_);
        return !queue_.empty() || writing_ || !outcomes_.failedProjects.empty() ||
            !outcomes_.failedClosing.empty();
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            ListWrite write = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            lock.unlock();
            const bool saved = saveKeptText(write.what.path, write.what.text);
            const bool closing = write.closing;
            if (saved || !closing)
                write.what.text = KeptText {};  // the units are let go outside the lock
            lock.lock();
            writing_ = false;
            if (!saved && closing)
                outcomes_.failedClosing.push_back(std::move(write.what));
            else if (!saved)
                outcomes_.failedProjects.push_back(write.what.project);
            // Told before a waiting finish() returns, so the outcome is never
            // taken in before the event loop has been told of it.
            if (closing)
                tellClosingWriteEnded();
            idle_.notify_all();
        }
    }

    // The main thread takes the outcome in from its event loop, so the screens
    // learn of a failure even when nothing else touches the list.
    static void tellClosingWriteEnded()
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, settleClosingWrites, Qt::QueuedConnection);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<ListWrite> queue_;
    WriteOutcomes outcomes_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

ListWriter &listWriter()
{
    static ListWriter writer;
    return writer;
}

void settleClosingWrites()
{
    finishListWrites();
    if (closingWritesEndedHandler)
        closingWritesEndedHandler();
}

bool writesInBackground = false;

// A run of review-marked lines, line by line.
bool writeReviewRun(PieceWriter &out, const char16_t *units, const KeptPiece &piece)
{
    static constexpr char16_t mark = ReviewMark.unicode();
    const char16_t *at = units + piece.start;
    const char16_t *const end = at + piece.length;
    bool lineStart = piece.startsLine;
    while (at < end) {
        if (lineStart && *at != u'\r' && *at != DoneMark.unicode() && *at != mark &&
            !out.units(&mark, 1))
            return false;
        const qsizetype left = end - at;
        const qsizetype cr = QStringView(at, left).indexOf(u'\r');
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

void setListWritesInBackground(bool on)
{
    if (!on)
        finishListWrites();
    writesInBackground = on;
}

bool listWritesInBackground()
{
    return writesInBackground;
}

void startListWrite(const QString &path, KeptText text, int project)
{
    listWriter().start(ListWrite {{path, std::move(text), project}, false});
}

void startClosingListWrite(const QString &path, KeptText text, int project)
{
    listWriter().start(ListWrite {{path, std::move(text), project}, true});
}

bool listWritesUnsettled()
{
    return listWriter().unsettled();
}

void finishListWrites()
{
    WriteOutcomes outcomes = listWriter().finish();
    for (const int project : outcomes.failedProjects) {
        ListText &list = app().list;
        if (list.listText && list.textKind == 0 && list.textProject == project)
            list.listDirty = 1;
    }
    holdListsThatFailedToClose(std::move(outcomes.failedClosing));
}

void setClosingWritesEndedHandler(std::function<void()> handler)
{
    closingWritesEndedHandler = std::move(handler);
}
