#pragma once

#include "core/scale.h"

// Display resolution: the logical dpi of the primary screen, read on first use
// and kept for the run (-1 when there is no screen to ask). Tests may pin it
// (before or after first use).
int displayDpiX();
int displayDpiY();
void pinDisplayDpi(int dpiX, int dpiY);

// Design units (one unit is one pixel at 96 dpi) to pixels.
int ScaleX(int v);
int ScaleY(int v);
