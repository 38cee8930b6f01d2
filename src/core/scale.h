#pragma once

// A design length v (one unit is one pixel at 96 dpi) in pixels at `dpi`:
// (v * dpi + 48) / 96 in integer arithmetic.
constexpr int scaleByDpi(int v, int dpi)
{
    return (v * dpi + 48) / 96;
}

// a * b / c rounded half away from zero; c / 2 is taken by an arithmetic shift.
constexpr int mulDivRound(int a, int b, int c)
{
    const long long magnitude = (a < 0 ? -(long long)a : (long long)a) * b + (c >> 1);
    const int result = int(magnitude / c);
    return a < 0 ? -result : result;
}

// The zoom: a percent of the display's dpi that every length and font is
// drawn at, in steps of ZoomStep from ZoomNormal to ZoomLargest.
inline constexpr int ZoomNormal = 100;
inline constexpr int ZoomLargest = 400;
inline constexpr int ZoomStep = 25;

// The step at or below percent, within the range.
constexpr int zoomStepOf(int percent)
{
    const int inRange = percent < ZoomNormal ? ZoomNormal
        : percent > ZoomLargest              ? ZoomLargest
                                             : percent;
    return inRange - (inRange - ZoomNormal) % ZoomStep;
}

// A dpi drawn at the zoom (-1, no display, stays -1).
constexpr int zoomedDpi(int dpi, int zoom)
{
    return dpi < 0 ? dpi : mulDivRound(dpi, zoom, ZoomNormal);
}

// The first start's zoom: the largest step at which a window `height` pixels
// high at 100 % is at most 60 % of the screen's available height.
constexpr int firstStartZoom(int height, int availableHeight)
{
    int zoom = ZoomNormal;
    while (zoom + ZoomStep <= ZoomLargest &&
           (long long)height * (zoom + ZoomStep) * 10 <=
               (long long)availableHeight * 6 * ZoomNormal)
        zoom += ZoomStep;
    return zoom;
}
