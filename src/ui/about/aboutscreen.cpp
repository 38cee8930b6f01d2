#include "ui/about/aboutscreen.h"

#include "core/log.h"
#include "core/settings.h"
#include "core/version.h"
#include "i18n/screentexts.h"
#include "ui/about/donateaddress.h"
#include "ui/about/systemsound.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/messagebox.h"
#include "ui/projectlist/helppage.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

// The screen was laid out in dialog units of an 8 pt dialog font (a dialog
// unit is 3/2 of a design unit across and 13/8 down); in design units its
// pieces lie here. The pictures keep their own size.
constexpr QPoint StripAt {5, 8};
constexpr QPoint PictureAt {95, 3};
constexpr int TextLeft = 38;
constexpr int TextWidth = 153;
constexpr int TextHeight = 13;
// The three lines stand TextHeight apart (50, 63, 76), so each box starts where the one above it
// ends.
constexpr int NameTop = 50;
constexpr int VersionTop = 63;
constexpr int TaglineTop = 76;

// The links are painted from these top-left corners, and a tap right of
// LinkTapLeft between a link's top and bottom bound lands on it.
constexpr QPoint CreditsAt {109, 105};
constexpr QPoint DonateAt {109, 128};
constexpr int LinkTapLeft = 108;
constexpr int CreditsTapTop = 104;
constexpr int CreditsTapBottom = 120;
constexpr int DonateTapTop = 124;
constexpr int DonateTapBottom = 144;

QRect textLine(int top)
{
    return QRect(ScaleX(TextLeft), ScaleY(top), ScaleX(TextWidth), ScaleY(TextHeight));
}

QString linkText(AboutScreen::Link link)
{
    return screenText(link == AboutScreen::Link::Credits ? ScreenText::Credits
                                                         : ScreenText::Donate);
}

QPoint linkCorner(AboutScreen::Link link)
{
    const QPoint at = link == AboutScreen::Link::Credits ? CreditsAt : DonateAt;
    return QPoint(ScaleX(at.x()), ScaleY(at.y()));
}

}  // namespace

AboutScreen::AboutScreen(Settings &settings, QWidget *parent)
    : Screen(parent), settings_(settings), picture_(picture(132)), strip_(picture(131)),
      titleFont_(tahomaFont(9, QFont::Bold)), smallFont_(tahomaFont(8.5)),
      linkFont_(tahomaFont(9.5, QFont::DemiBold))
{
    setObjectName(QStringLiteral("aboutScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    linkFont_.setUnderline(true);
    // The texts it paints, for a screen reader; the links are read as it reaches them.
    setAccessibleDescription(QStringList {QStringLiteral("Zorvane"), versionLine(),
                                          screenText(ScreenText::Tagline), linkText(Link::Credits),
                                          linkText(Link::Donate)}
                                 .join(u'\n'));
}

QString AboutScreen::creditsText()
{
    return screenText(ScreenText::CreditsText);
}

QString AboutScreen::versionLine()
{
    return screenText(ScreenText::Version) + QString::fromLatin1(ZorvaneVersionText);
}

AboutScreen::Link AboutScreen::linkAt(QPoint point)
{
    if (point.x() <= ScaleX(LinkTapLeft))
        return Link::None;
    // With a scale of 1, y from 105 to 119 is Credits and 125 to 143 is Donate; 122 falls in the
    // gap between them and hits nothing. There is no right bound, so the empty space beside a link
    // counts as the link.
    if (point.y() > ScaleY(CreditsTapTop) && point.y() < ScaleY(CreditsTapBottom))
        return Link::Credits;
    if (point.y() > ScaleY(DonateTapTop) && point.y() < ScaleY(DonateTapBottom))
        return Link::Donate;
    return Link::None;
}

QRect AboutScreen::pictureRect()
{
    // The image's pixel size is read as design units and scaled like its corner. Painting and the
    // tap test both use this rectangle, so they cannot drift apart.
    const QSize size = picture(132).size();
    return QRect(ScaleX(PictureAt.x()), ScaleY(PictureAt.y()), ScaleX(size.width()),
                 ScaleY(size.height()));
}

void AboutScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), opaque(lightPalette.background));
    const QRect strip(ScaleX(StripAt.x()), ScaleY(StripAt.y()), ScaleX(strip_.width()),
                      ScaleY(strip_.height()));
    painter.drawImage(strip, strip_);
    painter.drawImage(pictureRect(), picture_);

    painter.setPen(opaque(lightPalette.text));
    const int centred = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    painter.setFont(titleFont_);
    painter.drawText(textLine(NameTop), centred, QStringLiteral("Zorvane"));
    painter.setFont(smallFont_);
    painter.drawText(textLine(VersionTop), centred, versionLine());
    painter.drawText(textLine(TaglineTop), centred, screenText(ScreenText::Tagline));

    paintLink(painter, Link::Credits);
    paintLink(painter, Link::Donate);
}

void AboutScreen::paintLink(QPainter &painter, Link link)
{
    painter.setFont(linkFont_);
    painter.setPen(opaque(FixedColour::aboutLink));
    const QString text = linkText(link);
    const QRect area(linkCorner(link), painter.fontMetrics().size(Qt::TextSingleLine, text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    if (link != focused_ || !hasFocus())
        return;
    // The ring lies where a dotted frame around the link would: the kit's
    // ring is drawn one pixel inside the rectangle it is given.
    paintFocusRing(painter, area.adjusted(-ScaleX(2) - 1, -1, ScaleX(1) + 1, 1));
}

void AboutScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // The picture is tested first, so it would win wherever its area met a link's.
    if (pictureRect().contains(point)) {
        switchLog();
        return;
    }
    follow(linkAt(point));
}

void AboutScreen::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Ctrl: Ctrl+Shift+L goes on to the base class.
    if (event->key() == Qt::Key_L && event->modifiers() == Qt::ControlModifier) {
        switchLog();
        return;
    }
    // Return means "ok" only until a link has been chosen with Tab; after that it follows the
    // link.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focused_ == Link::None)
            command(CommandOk);
        else
            follow(focused_);
        return;
    }
    Screen::keyPressEvent(event);
}

bool AboutScreen::focusNextPrevChild(bool next)
{
    // The first Tab lands on Credits and the first Shift+Tab on Donate. With two links, either
    // direction then just swaps them, and None never comes back.
    if (focused_ == Link::None)
        focused_ = next ? Link::Credits : Link::Donate;
    else
        focused_ = focused_ == Link::Credits ? Link::Donate : Link::Credits;
    update();
    // True tells Qt the key was used, so focus stays on this screen.
    return true;
}

// The box and the browser are opened once the press that asked for them is
// over, so they never take the rest of it.
void AboutScreen::follow(Link link)
{
    // Link::None queues nothing. A queued call is dropped by Qt if the screen is destroyed before
    // it runs.
    if (link == Link::Credits)
        QMetaObject::invokeMethod(this, &AboutScreen::showCredits, Qt::QueuedConnection);
    else if (link == Link::Donate)
        QMetaObject::invokeMethod(this, &AboutScreen::openDonatePage, Qt::QueuedConnection);
}

void AboutScreen::showCredits()
{
    // The screen may have finished between the press and this queued call, and then no box should
    // open.
    if (!isFinished())
        showMessage(this, QStringLiteral("Zorvane"), creditsText(), QMessageBox::Information);
}

// Whether the browser could open the page is not reported: there is nothing
// the user could do about it here.
void AboutScreen::openDonatePage()
{
    if (isFinished())
        return;
    const QString address = QString::fromUtf8(DonateAddress);
    if (address.isEmpty())
        openHelpPage(QStringLiteral("support"));
    else
        QDesktopServices::openUrl(QUrl(address));
}

// Held in memory only: the next start reads the stored setting again.
void AboutScreen::switchLog()
{
    if (settings_.loggingOption) {
        settings_.loggingOption = 0;
        setTracing(false);
        return;
    }
    settings_.loggingOption = 1;
    setTracing(true);
    playConfirmationSound();
}
