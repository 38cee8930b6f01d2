/*
 * Builds the shared set of Tahoma fonts in one static object. makeFonts fills it and has to run
 * before painting code takes fonts from it.
 */
#include "ui/kit/fonts.h"

#include "ui/kit/display.h"

#include <algorithm>

AppFonts &fonts()
{
    static AppFonts theFonts;
    return theFonts;
}

int fontHeight(double points, int dpiY)
{
    // Both conversions cut towards zero: 12.5 points at 96 dpi gives 1200, then -16.67, so -16 and
    // a pixel size of 16.
    const int product = int(double(dpiY) * points);
    return int(product / -72.0);
}

QFont tahomaFont(double points, QFont::Weight weight)
{
    QFont font(QStringLiteral("Tahoma"));
    // A negative height asks for the character height; Qt's pixel size is that height.
    font.setPixelSize(std::max(1, -fontHeight(points, displayDpiY())));
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void makeFonts()
{
    AppFonts &f = fonts();
    f.headerFont = tahomaFont(12.5, QFont::DemiBold);
    f.itemFont = tahomaFont(12, QFont::DemiBold);
    f.doneFont = tahomaFont(12, QFont::DemiBold);
    f.doneFont.setStrikeOut(true);
    f.statsFont = tahomaFont(9);
    f.pageFont = tahomaFont(8, QFont::DemiBold);
    f.buttonFont = tahomaFont(10.5, QFont::Bold);
}
