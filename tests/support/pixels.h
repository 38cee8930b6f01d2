#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

// Reading what a widget paints, for tests where the look is the behaviour.
namespace testsupport {

// What the widget paints now, as 32-bit RGB.
QImage grabImage(QWidget *widget);

// The colour at a pixel, alpha left out, to compare with 0xRRGGBB values.
inline QRgb rgbAt(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

inline QRgb rgbAt(const QImage &image, QPoint point)
{
    return rgbAt(image, point.x(), point.y());
}

// How many pixels of region pass the test.
int pixelsWhere(const QImage &image, const QRect &region, const std::function<bool(QRgb)> &test);

// How many pixels of region are exactly `colour` (its alpha left out).
int pixelsOf(const QImage &image, const QRect &region, QRgb colour);

// Red ink, as the marker lines and the page indicator past the backlog show.
inline bool isReddish(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

// Dark ink in every channel, as text in black shows.
inline bool isDark(QRgb pixel)
{
    return qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

}  // namespace testsupport
