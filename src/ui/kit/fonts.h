#pragma once

#include <QFont>

// The six fonts every screen draws with, made once at start.
struct AppFonts {
    QFont headerFont;
    QFont itemFont;
    QFont doneFont;
    QFont statsFont;
    QFont pageFont;
    QFont buttonFont;
};

AppFonts &fonts();

// Makes the six fonts for the display's vertical dpi.
void makeFonts();

// The font height of the height rule: T(T(dpiY * points) / -72), negative
// (a character height, not a cell height).
int fontHeight(double points, int dpiY);
