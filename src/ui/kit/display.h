#pragma once

#include "core/scale.h"

// Display resolution: the logical dpi of the primary screen, read on first use
// and kept for the run (-1 when there is no screen to ask), times the zoom:
// the dpi everything is drawn at. Tests may pin the screen's dpi (before or
// after first use).
int displayDpiX();
int displayDpiY();
void pinDisplayDpi(int dpiX, int dpiY);

// The zoom in percent (core/scale.h), ZoomNormal until set; a value between
// the steps is taken down to one. Fonts follow only once made again (makeFonts).
int zoomPercent();
void setZoomPercent(int percent);

// Design units (one unit is one pixel at 96 dpi) to pixels.
int ScaleX(int v);
int ScaleY(int v);
