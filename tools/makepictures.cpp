// Draws the program's pictures and icon (PNG, and the icon also as SVG) into the
// folder given on the command line (resources/). Run by hand after a change:
//   ninja makepictures && ./makepictures <source>/resources
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdio>

namespace {

QImage filledImage(int width, int height, QRgb background)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

// A round lamp of lampColour in a grey ring, on a plain background.
QImage lamp(QColor lampColour, QRgb background)
{
    QImage image = filledImage(26, 26, background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QPointF centre(13.0, 13.0);

    QLinearGradient ring(QPointF(4, 2), QPointF(22, 24));
    ring.setColorAt(0.0, QColor(0xE6, 0xE6, 0xE6));
    ring.setColorAt(0.5, QColor(0xA8, 0xA8, 0xA8));
    ring.setColorAt(1.0, QColor(0x6A, 0x6A, 0x6A));
    painter.setBrush(ring);
    painter.drawEllipse(centre, 11.5, 11.5);

    painter.setBrush(QColor(0x55, 0x55, 0x55));
    painter.drawEllipse(centre, 8.8, 8.8);

    QRadialGradient glow(QPointF(11.0, 10.5), 9.5);
    glow.setColorAt(0.0, lampColour.lighter(170));
    glow.setColorAt(0.55, lampColour);
    glow.setColorAt(1.0, lampColour.darker(170));
    painter.setBrush(glow);
    painter.drawEllipse(centre, 8.0, 8.0);

    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawEllipse(QPointF(10.5, 9.0), 3.2, 2.2);
    return image;
}

// A rounded button face of 98 x 38 whose corners outside the face are the key
// colour. The silhouette is drawn without antialiasing so no pixel between
// face and corner is a blend of the key colour.
QImage buttonFace(QRgb key, QColor top, QColor bottom, QColor border)
{
    QImage image = filledImage(98, 38, key);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(border);
    painter.drawRoundedRect(QRectF(0, 0, 98, 38), 9, 9);

    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient face(QPointF(0, 1), QPointF(0, 37));
    face.setColorAt(0.0, top);
    face.setColorAt(1.0, bottom);
    painter.setBrush(face);
    const QRectF inner(1.5, 1.5, 95, 35);
    painter.drawRoundedRect(inner, 8, 8);

    QPainterPath gloss;
    gloss.addRoundedRect(QRectF(3, 3, 92, 15), 6, 6);
    QLinearGradient shine(QPointF(0, 3), QPointF(0, 18));
    shine.setColorAt(0.0, QColor(255, 255, 255, 120));
    shine.setColorAt(1.0, QColor(255, 255, 255, 20));
    painter.setBrush(shine);
    painter.drawPath(gloss);
    return image;
}

// A tick from a short down stroke and a long up stroke.
void drawTick(QPainter &painter, const QRectF &box, QColor colour, qreal width)
{
    QPainterPath tick;
    tick.moveTo(box.left(), box.top() + box.height() * 0.55);
    tick.lineTo(box.left() + box.width() * 0.38, box.bottom());
    tick.lineTo(box.right(), box.top());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
}

// The vertical strip at the About screen's left edge: a band of list rows,
// the upper ones ticked.
QImage aboutStrip()
{
    QImage image = filledImage(33, 169, 0xFFFFFFFF);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient band(QPointF(0, 0), QPointF(0, 169));
    band.setColorAt(0.0, QColor(0x2C, 0x6E, 0xC8));
    band.setColorAt(1.0, QColor(0x12, 0x2E, 0x66));
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRoundedRect(QRectF(2, 0, 29, 169), 6, 6);
    for (int row = 0; row < 6; ++row) {
        const QRectF box(9, 10 + row * 26, 15, 15);
        painter.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRoundedRect(box, 3, 3);
        if (row < 4)
            drawTick(painter, box.adjusted(3, 4, -2, -3), QColor(0x7C, 0xE0, 0x6A), 2.2);
    }
    return image;
}

// The program's picture on the About screen: a note pad with a green tick.
QImage notePad()
{
    QImage image = filledImage(48, 48, 0xFFFFFFFF);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRectF(9, 7, 33, 39), 3, 3);

    painter.setPen(QPen(QColor(0x9A, 0x9A, 0x9A), 1.0));
    painter.setBrush(QColor(0xFD, 0xFB, 0xEE));
    painter.drawRoundedRect(QRectF(7.5, 5.5, 33, 39), 3, 3);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2C, 0x5F, 0xB8));
    painter.drawRoundedRect(QRectF(7.5, 5.5, 33, 7), 3, 3);
    painter.drawRect(QRectF(7.5, 9, 33, 3.5));
    painter.setBrush(QColor(0xD8, 0xD8, 0xD8));
    for (int ring = 0; ring < 5; ++ring)
        painter.drawEllipse(QPointF(12.0 + ring * 6.0, 5.5), 1.6, 2.6);

    painter.setPen(QPen(QColor(0xB8, 0xC8, 0xE0), 1.0));
    for (int line = 0; line < 5; ++line) {
        const qreal y = 19.5 + line * 5.0;
        painter.drawLine(QPointF(11, y), QPointF(37, y));
    }
    drawTick(painter, QRectF(16, 19, 26, 22), QColor(0x1F, 0x9A, 0x2E), 5.0);
    drawTick(painter, QRectF(16, 19, 26, 22), QColor(0x4C, 0xC8, 0x50), 2.6);
    return image;
}

// The program's mark: a blue rounded square with a white list whose first
// rows are ticked, on a transparent ground.
QImage icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(size / 64.0, size / 64.0);

    QLinearGradient ground(QPointF(0, 2), QPointF(0, 62));
    ground.setColorAt(0.0, QColor(0x3C, 0x84, 0xE0));
    ground.setColorAt(1.0, QColor(0x16, 0x3C, 0x8C));
    painter.setPen(QPen(QColor(0x10, 0x2C, 0x6A), 1.0));
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(2.5, 2.5, 59, 59), 13, 13);

    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor green(0x7C, 0xE0, 0x6A);
    for (int row = 0; row < 3; ++row) {
        const qreal y = 13 + row * 15;
        const QRectF box(11, y, 10, 10);
        painter.setPen(QPen(white, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 2.5, 2.5);
        painter.setPen(QPen(white, 3.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(28, y + 5), QPointF(row == 2 ? 44 : 52, y + 5));
        if (row < 2)
            drawTick(painter, box.adjusted(2, 1.5, 3, -2), green, 3.2);
    }
    return image;
}

// The same mark as icon(), as an SVG document for the scalable icon: the same
// ground, boxes, lines and ticks on the 64-unit grid.
QString iconSvg()
{
    QString rows;
    for (int row = 0; row < 3; ++row) {
        const int y = 13 + row * 15;
        rows += QStringLiteral("  <rect x=\"11\" y=\"%1\" width=\"10\" height=\"10\" rx=\"2.5\" "
                               "fill=\"none\" stroke=\"#fff\" stroke-width=\"2\"/>\n")
                    .arg(y);
        rows += QStringLiteral("  <line x1=\"28\" y1=\"%1\" x2=\"%2\" y2=\"%1\" stroke=\"#fff\" "
                               "stroke-width=\"3\" stroke-linecap=\"round\"/>\n")
                    .arg(y + 5)
                    .arg(row == 2 ? 44 : 52);
        if (row < 2) {
            // drawTick() over the box less its margins: (13, y + 1.5), 11 by 6.5.
            const QRectF box(13, y + 1.5, 11, 6.5);
            rows += QStringLiteral("  <path d=\"M%1 %2 L%3 %4 L%5 %6\" fill=\"none\" "
                                   "stroke=\"#7ce06a\" stroke-width=\"3.2\" "
                                   "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n")
                        .arg(box.left())
                        .arg(box.top() + box.height() * 0.55)
                        .arg(box.left() + box.width() * 0.38)
                        .arg(box.bottom())
                        .arg(box.right())
                        .arg(box.top());
        }
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                          "viewBox=\"0 0 64 64\">\n"
                          "  <defs>\n"
                          "    <linearGradient id=\"ground\" x1=\"0\" y1=\"2\" x2=\"0\" y2=\"62\" "
                          "gradientUnits=\"userSpaceOnUse\">\n"
                          "      <stop offset=\"0\" stop-color=\"#3c84e0\"/>\n"
                          "      <stop offset=\"1\" stop-color=\"#163c8c\"/>\n"
                          "    </linearGradient>\n"
                          "  </defs>\n"
                          "  <rect x=\"2.5\" y=\"2.5\" width=\"59\" height=\"59\" rx=\"13\" "
                          "fill=\"url(#ground)\" stroke=\"#102c6a\" stroke-width=\"1\"/>\n") +
        rows + QStringLiteral("</svg>\n");
}

bool saveText(const QString &text, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.toUtf8()) != text.toUtf8().size()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The mark at 16 pixels, drawn on the pixel grid: the ground and rows of the
// large mark would blur into each other at this size, so the rows are
// crisp lines and the boxes give way to the ticks alone.
QImage smallIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);

    QLinearGradient ground(QPointF(0, 0), QPointF(0, 16));
    ground.setColorAt(0.0, QColor(0x3C, 0x84, 0xE0));
    ground.setColorAt(1.0, QColor(0x16, 0x3C, 0x8C));
    painter.setPen(QPen(QColor(0x10, 0x2C, 0x6A), 1.0));
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);

    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor green(0x7C, 0xE0, 0x6A);
    for (int row = 0; row < 3; ++row) {
        const int y = 4 + row * 4;
        painter.fillRect(QRect(8, y - 1, row == 2 ? 4 : 6, 2), white);
        if (row < 2)
            drawTick(painter, QRectF(2.5, y - 1.5, 4, 3), green, 1.6);
        else
            painter.fillRect(QRect(3, y - 1, 3, 2), white);
    }
    return image;
}

bool save(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makepictures <resources folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.filePath(QStringLiteral("pictures")));
    const auto pictureFile = [&](int id) {
        return out.filePath(QStringLiteral("pictures/%1.png").arg(id));
    };

    const QColor red(0xE0, 0x20, 0x18);
    const QColor green(0x2C, 0xC0, 0x30);
    bool ok = true;
    ok &= save(aboutStrip(), pictureFile(131));
    ok &= save(notePad(), pictureFile(132));
    ok &= save(lamp(red, 0xFFFFFFFF), pictureFile(140));
    ok &= save(lamp(green, 0xFFFFFFFF), pictureFile(141));
    ok &= save(buttonFace(0xFF9D199D, QColor(0x6C, 0xA2, 0xF0), QColor(0x1E, 0x4E, 0xB0),
                          QColor(0x12, 0x32, 0x78)),
               pictureFile(142));
    ok &= save(buttonFace(0xFFEE09D1, QColor(0xD6, 0xD6, 0xD6), QColor(0x9C, 0x9C, 0x9C),
                          QColor(0x74, 0x74, 0x74)),
               pictureFile(143));
    ok &= save(buttonFace(0xFF800080, QColor(0x3A, 0x68, 0xB8), QColor(0x10, 0x2C, 0x70),
                          QColor(0x0A, 0x1C, 0x4C)),
               pictureFile(144));
    ok &= save(lamp(red, 0xFF000000), pictureFile(145));
    ok &= save(lamp(green, 0xFF000000), pictureFile(146));
    ok &= save(icon(64), out.filePath(QStringLiteral("icon.png")));
    // The desktop's icon theme sizes besides 64; the 64 one is icon.png.
    ok &= save(smallIcon(), out.filePath(QStringLiteral("icon-16.png")));
    for (const int size : {32, 48, 128, 256})
        ok &= save(icon(size), out.filePath(QStringLiteral("icon-%1.png").arg(size)));
    ok &= saveText(iconSvg(), out.filePath(QStringLiteral("icon.svg")));
    return ok ? 0 : 1;
}
