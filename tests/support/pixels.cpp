/*
 * Turns a widget's paint into an image and counts the pixels of a region that pass a test.
 */
#include "pixels.h"

namespace testsupport {

QImage grabImage(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int pixelsWhere(const QImage &image, const QRect &region, const std::function<bool(QRgb)> &test)
{
    int count = 0;
    // bottom() and right() are the last row and column inside a QRect, hence the <=.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            count += test(image.pixel(x, y));
    return count;
}

int pixelsOf(const QImage &image, const QRect &region, QRgb colour)
{
    return pixelsWhere(image, region,
                       [colour](QRgb pixel) { return (pixel & 0xFFFFFF) == (colour & 0xFFFFFF); });
}

}  // namespace testsupport
