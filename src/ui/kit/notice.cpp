/*
 * Shows short messages along the bottom of the frame's screen area for a while, then hides them.
 * showNotice() finds or makes the frame's one NoticeLine and adds the lines to those still up; the
 * widget then sizes itself to the text, comes to the front and restarts its timer. Once it is
 * hidden, shownNotice() returns an empty list.
 */
#include "ui/kit/notice.h"

#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// At most this many lines stay up: the newest.
constexpr int MostLines = 4;
constexpr int MarginUnits = 4;

// Drawn over the frame, above whatever screen is on top.
class NoticeLine : public QWidget {
public:
    explicit NoticeLine(Frame *frame) : QWidget(frame)
    {
        setObjectName(QStringLiteral("notice"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hideTimer_.setSingleShot(true);
        connect(&hideTimer_, &QTimer::timeout, this, [this] {
            // Emptied as well as hidden, so the next notice does not start with the old lines.
            lines_.clear();
            hide();
        });
        // A screen opened or closed is raised over the rest: the notice stays above it.
        connect(frame, &Frame::topScreenChanged, this, [this] {
            if (!isHidden())
                raise();
        });
    }

    void add(const QStringList &lines)
    {
        lines_.append(lines);
        // The oldest go first: three lines up and two more make five, so one is dropped.
        while (lines_.size() > MostLines)
            lines_.removeFirst();
        place();
        show();
        raise();
        update();
        // Starting a running timer restarts it, so lines already up stay for the full time again
        // along with the new ones.
        hideTimer_.start(NoticeShownMs);
    }

    QStringList lines() const { return isHidden() ? QStringList() : lines_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The white style's note colours are those of the entry dialog's
        // refusal line; the black style keeps its dark face with light text.
        const bool black = blackStyle();
        const QRgb face = black ? currentPalette().headerTop : FixedColour::noteBackground;
        const QRgb text = black ? currentPalette().statsText : FixedColour::noteText;
        painter.fillRect(rect(), opaque(face));
        fillPenLine(painter, 0, width(), 0, ScaleY(1),
                    black ? currentPalette().text : FixedColour::dividingLine);
        painter.setFont(fonts().statsFont);
        painter.setPen(opaque(text));
        painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         lines_.join(u'\n'));
    }

private:
    QRect textArea() const
    {
        return rect().adjusted(ScaleX(MarginUnits), ScaleY(2), -ScaleX(MarginUnits), -ScaleY(2));
    }

    void place()
    {
        // Relies on the parent being the Frame given to the constructor; the notice must not be
        // moved to another parent.
        auto *frame = static_cast<Frame *>(parentWidget());
        const QRect area = frame->screenArea();
        const QFontMetrics metrics(fonts().statsFont);
        const int textWidth = std::max(1, area.width() - 2 * ScaleX(MarginUnits));
        // Measured with the font, wrapping and width that paintEvent() uses, so the lines break at
        // the same places; 10000 is merely ample height.
        const QRect needed = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap,
                                                  lines_.join(u'\n'));
        // Adds more height than textArea() takes off again, which leaves the text some room, but
        // does not grow past the screen area.
        const int height = std::min(area.height(), needed.height() + 2 * ScaleY(MarginUnits));
        // QRect::bottom() is the last row inside, hence the + 1: an area from 40 to 239 and a
        // height of 30 put the top at 210, and the notice ends at 239.
        setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    }

    QStringList lines_;
    QTimer hideTimer_;
};

NoticeLine *noticeOf(Frame *frame, bool make)
{
    // The object name is what finds the notice again, so it must match the one set in the
    // constructor.
    auto *notice =
        frame->findChild<NoticeLine *>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly);
    if (!notice && make)
        notice = new NoticeLine(frame);
    return notice;
}

}  // namespace

void showNotice(const QStringList &lines)
{
    Frame *frame = Frame::instance();
    // An empty list leaves a notice that is up as it is, its timer included.
    if (!frame || lines.isEmpty())
        return;
    noticeOf(frame, true)->add(lines);
}

QStringList shownNotice()
{
    Frame *frame = Frame::instance();
    NoticeLine *notice = frame ? noticeOf(frame, false) : nullptr;
    return notice ? notice->lines() : QStringList();
}
