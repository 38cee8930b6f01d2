#include "ui/kit/drawingkit.h"

#include "ui/kit/display.h"
#include "ui/kit/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

// Outside any namespace: the resource file is built into a static library, so
// its registration has to be pulled in by name.
static void registerPictureResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

namespace {

// A rounded rectangle covering the pixels (x1, y1) to (x2 - 1, y2 - 1), outlined
// in black with the plain pen: one screen pixel wide at any dpi, also where the
// desktop scales the widgets (two screen pixels to a widget pixel).
void drawButtonFace(QPainter &painter, int x1, int y1, int x2, int y2, int ellipseW, int ellipseH,
                    QRgb face)
{
    if (x2 - x1 < 2 || y2 - y1 < 2)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(opaque(FixedColour::dividingLine), 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(opaque(face));
    // The line runs through the middle of the outermost screen pixels.
    const qreal half = 0.5 / painter.device()->devicePixelRatioF();
    const QRectF outline(x1 + half, y1 + half, x2 - x1 - 2 * half, y2 - y1 - 2 * half);
    painter.drawRoundedRect(outline, ellipseW / 2.0, ellipseH / 2.0, Qt::AbsoluteSize);
    painter.restore();
}

// Text drawn from (left, top) into the rectangle up to (right, bottom), clipped
// to it, first in shadowColour, then in white one ScaleY(1) lower.
void drawShadowedText(QPainter &painter, const QRect &area, int flags, QRgb shadowColour,
                      const QString &text)
{
    const int drop = ScaleY(1);
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setPen(opaque(shadowColour));
    painter.drawText(area, flags, text);
    painter.restore();

    const QRect lowered = area.translated(0, drop);
    painter.save();
    painter.setClipRect(lowered, Qt::IntersectClip);
    painter.setPen(opaque(FixedColour::titleFace));
    painter.drawText(lowered, flags, text);
    painter.restore();
}

}  // namespace

QColor opaque(QRgb colour)
{
    return QColor::fromRgb(colour | 0xFF000000u);
}

QRect rectFromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void fillPenLine(QPainter &painter, int x1, int x2, int y, int width, QRgb colour)
{
    width = std::max(1, width);
    const int top = y - width / 2;
    painter.fillRect(rectFromEdges(x1, top, x2, top + width), opaque(colour));
}

void paintFocusRing(QPainter &painter, const QRect &rect)
{
    const Palette &palette = currentPalette();
    const QRect ring = rect.adjusted(1, 1, -2, -2);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(opaque(palette.background), 1));
    painter.drawRect(ring);
    painter.setPen(QPen(opaque(palette.text), 1, Qt::DotLine));
    painter.drawRect(ring);
    painter.restore();
}

namespace {

// Lets the widget paint itself, then paints the ring over it.
class FocusRingPainter : public QObject {
public:
    static FocusRingPainter &instance()
    {
        static FocusRingPainter painter;
        return painter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || event->type() != QEvent::Paint || !widget->hasFocus())
            return false;
        widget->removeEventFilter(this);
        QCoreApplication::sendEvent(widget, event);
        widget->installEventFilter(this);
        QPainter painter(widget);
        paintFocusRing(painter, widget->rect());
        return true;
    }
};

}  // namespace

void keepFocusRing(QWidget &widget)
{
    widget.removeEventFilter(&FocusRingPainter::instance());
    widget.installEventFilter(&FocusRingPainter::instance());
}

const Palette lightPalette = {
    0xFFFFFFFF,  // background: white
    0xFF7F7F7F,  // headerTop: grey
    0xFF434343,  // headerBottom: dark grey
    0xFF000000,  // text: black
    0xFF00009C,  // statsText: dark blue
    0xFFEBEBEB,  // separator: very light grey
    0xFF787878,  // doneText: grey
};

const Palette darkPalette = {
    0xFF000000,  // background: black
    0xFF3C3C3C,  // headerTop: dark grey
    0xFF141414,  // headerBottom: near black
    0xFFFFFFFF,  // text: white
    0xFFFCD667,  // statsText: light amber
    0xFF0C0C0C,  // separator: near black
    0xFF787878,  // doneText: grey
};

namespace {

bool &paintsBlack()
{
    static bool black = false;
    return black;
}

// The desktop's palette as the program found it: its highlight colours stay
// the selection's, whatever the style.
const QPalette &desktopPalette()
{
    static const QPalette desktop = QGuiApplication::palette();
    return desktop;
}

// What Qt draws for the program (menus, message boxes, tooltips, edits, the
// bars' buttons) takes the program's white or black, not the desktop's
// theme: a dark desktop must not leave the program half dark.
void applyProgramPalette()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QPalette &desktop = desktopPalette();
    QPalette program(windowBackground());
    const QColor text = QColor::fromRgba(currentPalette().text);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button,
                                           QPalette::AlternateBase, QPalette::ToolTipBase})
        program.setColor(role, windowBackground());
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        program.setColor(role, text);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        program.setColor(group, QPalette::Highlight, desktop.color(group, QPalette::Highlight));
        program.setColor(group, QPalette::HighlightedText,
                         desktop.color(group, QPalette::HighlightedText));
    }
    program.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x78, 0x78, 0x78));
    program.setColor(QPalette::Disabled, QPalette::Text, QColor(0x78, 0x78, 0x78));
    program.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x78, 0x78, 0x78));
    QApplication::setPalette(program);
    QToolTip::setPalette(program);
}

}  // namespace

void setBlackStyle(bool on)
{
    paintsBlack() = on;
    applyProgramPalette();
}

bool blackStyle()
{
    return paintsBlack();
}

const Palette &currentPalette()
{
    return blackStyle() ? darkPalette : lightPalette;
}

QColor windowBackground()
{
    return blackStyle() ? QColor(Qt::black) : QColor(Qt::white);
}

QColor selectionBackground()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor selectionText()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

int headerBandHeight()
{
    return mulDivRound(HeaderBandUnits, displayDpiY(), 96);
}

int paintHeaderBand(QPainter &painter, int clientWidth, int screenWidth, const QString &title,
                    int heightUnits, int leftButton, int rightButton)
{
    const Palette &palette = currentPalette();
    const int H = mulDivRound(heightUnits, displayDpiY(), 96);
    const int R = clientWidth;
    const int S = screenWidth;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    fillGradient(painter, 0, 0, R, H, palette.headerTop, palette.headerBottom, true, 255);

    const QFont &font = fonts().headerFont;
    painter.setFont(font);
    const QFontMetrics metrics(font, painter.device());
    const int W = metrics.horizontalAdvance(title);
    const int A = metrics.height();
    const int x = (S - W) >> 1;
    const int y = ((H - A) >> 1) - ScaleY(2);
    const int textFlags = Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop;

    drawShadowedText(painter, QRect(QPoint(x, y), QPoint(R - 1, H - 1)), textFlags,
                     palette.headerBottom, title);

    if (leftButton > 0) {
        const QRgb face = leftButton == HeaderButtonPressed ? FixedColour::buttonFacePressed
                                                            : FixedColour::buttonFace;
        drawButtonFace(painter, ScaleX(2), y, ScaleX(30), H - y, ScaleX(8), ScaleY(8), face);
        drawShadowedText(painter, QRect(QPoint(ScaleX(9), y), QPoint(R - 1, H - 1)), textFlags,
                         FixedColour::glyphShadow, QStringLiteral("<"));
    }
    if (rightButton > 0) {
        const QRgb face = rightButton == HeaderButtonPressed ? FixedColour::buttonFacePressed
                                                             : FixedColour::buttonFace;
        drawButtonFace(painter, S - ScaleX(31), y, S - ScaleX(3), H - y, ScaleX(8), ScaleY(8),
                       face);
        drawShadowedText(painter, QRect(QPoint(0, y), QPoint(S - ScaleX(11) - 1, H - 1)),
                         Qt::TextSingleLine | Qt::AlignRight | Qt::AlignTop,
                         FixedColour::glyphShadow, QStringLiteral("+"));
    }

    fillPenLine(painter, 0, S, H, ScaleX(1), FixedColour::dividingLine);
    painter.restore();
    return 1;
}

void fillGradient(QPainter &painter, int x1, int y1, int x2, int y2, QRgb colourA, QRgb colourB,
                  bool vertical, int alpha)
{
    if (x2 <= x1 || y2 <= y1 || alpha <= 0)
        return;
    // The opacity goes into the colours rather than the painter: the raster
    // engine then blends with exactly alpha / 255.
    const auto withAlpha = [alpha](QRgb colour) {
        QColor c = opaque(colour);
        c.setAlpha(std::min(alpha, 255));
        return c;
    };
    const QRect area(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (colourA == colourB) {
        painter.fillRect(area, withAlpha(colourA));
    } else {
        QLinearGradient gradient(QPointF(x1, y1), vertical ? QPointF(x1, y2) : QPointF(x2, y1));
        gradient.setColorAt(0.0, withAlpha(colourA));
        gradient.setColorAt(1.0, withAlpha(colourB));
        painter.fillRect(area, gradient);
    }
    painter.restore();
}

void drawKeyedImage(QPainter &painter, const QImage &image, int x1, int y1, int x2, int y2,
                    int sourceWidth, int sourceHeight)
{
    if (image.isNull() || !painter.isActive() || x2 <= x1 || y2 <= y1)
        return;
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = keyed.pixel(0, 0);
    for (int row = 0; row < keyed.height(); ++row) {
        auto *pixels = reinterpret_cast<QRgb *>(keyed.scanLine(row));
        for (int column = 0; column < keyed.width(); ++column) {
            if (pixels[column] == key)
                pixels[column] = 0;
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(x1, y1, x2 - x1, y2 - y1), keyed,
                      QRect(0, 0, sourceWidth, sourceHeight));
    painter.restore();
}

QImage picture(int id)
{
    registerPictureResources();
    if (id == 101)
        return QImage(QStringLiteral(":/icon.png"));
    if (id != 131 && id != 132 && (id < 140 || id > 146))
        return {};
    return QImage(QStringLiteral(":/pictures/%1.png").arg(id));
}

QIcon programIcon()
{
    registerPictureResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon.png"), QSize(64, 64));
    icon.addFile(QStringLiteral(":/icon-256.png"), QSize(256, 256));
    return icon;
}
