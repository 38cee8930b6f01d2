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

// Every font the program draws with: Tahoma (the system substitutes a family
// where it is missing), antialiased, `points` high by the height rule for the
// display's vertical dpi.
QFont tahomaFont(double points, QFont::Weight weight = QFont::Normal);

// The font height of the height rule: T(T(dpiY * points) / -72), negative
// (a character height, not a cell height).
int fontHeight(double points, int dpiY);
