/*
 * Turns design units into pixels by way of the screen's dpi and the zoom, both kept in file-level
 * variables. The cache holds the dpi before zooming, so a new zoom counts from the next call
 * without a fresh read.
 */
#include "ui/kit/display.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

struct CachedDpi {
    int value = 0;
    bool read = false;
};

CachedDpi cachedDpiX;
CachedDpi cachedDpiY;
int zoom = ZoomNormal;

// -1 when there is no screen to ask, as when the display cannot be read.
int readDisplayDpi(bool horizontal)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return -1;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return -1;
    const qreal dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return int(std::lround(dpi));
}

int cachedDpi(CachedDpi &cache, bool horizontal)
{
    if (!cache.read) {
        // Set whatever the answer, so a failed read is kept as -1 and not tried again.
        cache.read = true;
        cache.value = readDisplayDpi(horizontal);
    }
    return cache.value;
}

}  // namespace

int displayDpiX()
{
    return zoomedDpi(cachedDpi(cachedDpiX, true), zoom);
}

int displayDpiY()
{
    return zoomedDpi(cachedDpi(cachedDpiY, false), zoom);
}

int zoomPercent()
{
    return zoom;
}

void setZoomPercent(int percent)
{
    zoom = zoomStepOf(percent);
}

void pinDisplayDpi(int dpiX, int dpiY)
{
    // Marked as read, so the screen is not asked afterwards.
    cachedDpiX = {dpiX, true};
    cachedDpiY = {dpiY, true};
}

int ScaleX(int v)
{
    return scaleByDpi(v, displayDpiX());
}

int ScaleY(int v)
{
    return scaleByDpi(v, displayDpiY());
}
