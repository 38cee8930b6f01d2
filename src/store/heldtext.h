#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// The code units of a held text, in one block with room to grow at its end.
// A block is never moved or shrunk: a text that outgrows its room moves to a
// new block, so a write that still reads the old one (it shares it) reads it
// unchanged, and units appended in the room never touch the units before them.
class TextUnits {
public:
    // A block of `capacity` units, the first `size` of them not yet set.
    TextUnits(qsizetype size, qsizetype capacity);
    TextUnits(const TextUnits &) = delete;
    TextUnits &operator=(const TextUnits &) = delete;

    char16_t *data() { return units_.get(); }
    const char16_t *data() const { return units_.get(); }
    qsizetype size() const { return size_; }
    qsizetype capacity() const { return capacity_; }
    QStringView view() const { return QStringView(units_.get(), size_); }

    // Appends units in the room; false (and nothing appended) when they do not fit.
    bool appendInRoom(QStringView units);
    // Gives up units at the end (the loader drops trailing U+0000 before the text is shared).
    void truncate(qsizetype size);

private:
    std::unique_ptr<char16_t[]> units_;
    qsizetype size_ = 0;
    qsizetype capacity_ = 0;
};

// The marks of the list format: a line that begins with DoneMark is done, one
// that begins with ReviewMark is marked for review.
inline constexpr QChar DoneMark = u'^';
inline constexpr QChar ReviewMark = u'\u00B1';

// A mark put in front of a line of the held text since it was loaded: the done
// mark of a completed item, the review mark of the review question. A mark that
// replaces the line's first unit (a done mark over a review mark) leaves the
// line its length. unit 0: no mark.
struct LineMark {
    char16_t unit = 0;
    bool replacesFirst = false;
};

// The held list, history or archive text. Its units are the file's as read (the
// byte-order mark included) followed by the lines appended since; a mark is
// kept beside its line instead of being inserted into the units, and a line
// dropped by a write-back of a list that stays held is hidden instead of being
// cut out, so no change ever moves the units. Lines are counted in the units
// as the list format counts them: line 0 after a leading byte-order mark, and
// every CR LF ends a line; `hiddenLines` and the marks use that count.
//
// It reads like the optional text it stands for: false when no text is held,
// and *text or text-> give the whole text with every mark in place and without
// its hidden lines (built for looking at it; the store reads lines in place).
struct HeldText {
    HeldText() = default;
    HeldText(const QString &text);  // NOLINT: a text is held as its units
    HeldText &operator=(const QString &text);
    // A copy holds units of its own (with the same room), never the same block.
    HeldText(const HeldText &other);
    HeldText &operator=(const HeldText &other);
    HeldText(HeldText &&) noexcept = default;
    HeldText &operator=(HeldText &&) noexcept = default;

    explicit operator bool() const { return units != nullptr; }
    bool has_value() const { return units != nullptr; }
    void reset();

    QString operator*() const;
    const QString *operator->() const;

    // The units; shared with a write that is still reading them.
    std::shared_ptr<TextUnits> units;
    // Marks by line; a line past the end has none.
    std::vector<LineMark> marks;
    // The lines that have a mark, ascending.
    std::vector<int> markedLines;
    // The lines a write-back dropped while the text stayed held, ascending.
    std::vector<int> hiddenLines;
    // The review question marks the whole backlog at once: every line above
    // this one that has no mark of its own, is not empty and begins with
    // neither the done nor the review mark stands behind a review mark.
    int reviewUpTo = 0;

    // The line of the units that line `line` of the shown text is: the hidden
    // lines before it are passed over.
    int unitLineOf(int line) const;

    // The mark kept beside line `line` (not one of the review question's).
    LineMark ownMarkOf(int line) const
    {
        return line >= 0 && size_t(line) < marks.size() ? marks[size_t(line)] : LineMark {};
    }
    // The mark in front of line `line`, whose own units begin with `firstUnit`
    // (0: the line is empty).
    LineMark markOf(int line, char16_t firstUnit) const
    {
        const LineMark own = ownMarkOf(line);
        if (own.unit != 0 || line >= reviewUpTo || firstUnit == 0 ||
            firstUnit == DoneMark.unicode() || firstUnit == ReviewMark.unicode())
            return own;
        return LineMark {ReviewMark.unicode(), false};
    }

private:
    mutable QString whole_;
};

// A piece of what a write-back stores: a run of the held units, or (length 0)
// the one unit `unit`: a mark in front of a line, the terminator.
struct KeptPiece {
    qsizetype start = 0;
    qsizetype length = 0;
    char16_t unit = 0;
    // A run of lines the review question marked: every line that begins in it
    // (at its start when startsLine, and after each CR LF in it) goes out with
    // the review mark in front, unless it is empty or begins with the done or
    // the review mark.
    bool reviewMarks = false;
    bool startsLine = false;
};

// What a write-back stores, as pieces of the held units. The units are shared,
// so the pieces stay valid while the held text goes on changing.
struct KeptText {
    std::shared_ptr<const TextUnits> units;
    std::vector<KeptPiece> pieces;
};

// Where a file stood when its text was read or written: what a later write
// compares with to tell whether another program changed it since.
struct FileIdentity {
    qint64 size = -1;  // -1: there was no file
    qint64 modifiedMs = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// A block for `text` with room for `room` more units.
std::shared_ptr<TextUnits> unitsOf(QStringView text, qsizetype room);
