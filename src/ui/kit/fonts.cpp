#include "ui/kit/fonts.h"

#include "ui/kit/display.h"

#include <algorithm>

namespace {

QFont makeFont(double points, int dpiY, QFont::Weight weight, bool strikeOut)
{
    QFont font(QStringLiteral("Tahoma"));
    // A negative height asks for the character height; Qt's pixel size is that height.
    font.setPixelSize(std::max(1, -fontHeight(points, dpiY)));
    font.setWeight(weight);
    font.setStrikeOut(strikeOut);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

AppFonts &fonts()
{
    static AppFonts theFonts;
    return theFonts;
}

int fontHeight(double points, int dpiY)
{
    const int product = int(double(dpiY) * points);
    return int(product / -72.0);
}

void makeFonts()
{
    const int dpiY = displayDpiY();
    AppFonts &f = fonts();
    f.headerFont = makeFont(12.5, dpiY, QFont::DemiBold, false);
    f.itemFont = makeFont(12, dpiY, QFont::DemiBold, false);
    f.doneFont = makeFont(12, dpiY, QFont::DemiBold, true);
    f.statsFont = makeFont(9, dpiY, QFont::Normal, false);
    f.pageFont = makeFont(8, dpiY, QFont::DemiBold, false);
    f.buttonFont = makeFont(10.5, dpiY, QFont::Bold, false);
}
