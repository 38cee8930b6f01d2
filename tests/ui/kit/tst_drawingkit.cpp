/*
 * Checks the scaling, palette, font and painting helpers of a widget kit by painting into
 * in-memory images and comparing single pixels with worked values. A _data slot feeds rows to the
 * slot of the same name, which pins a resolution where it needs one, paints through a helper such
 * as paintedBand or paintedIndicator, and reads colours back. The pinned resolution, the fonts and
 * the black style are process-wide state, so order matters: pin first, then make fonts, then
 * paint. The slot that reads the real screen's resolution has to run before any pin.
 */
#include "support/pixels.h"
#include "support/testmain.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/rowkit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

using testsupport::rgbAt;

namespace {

constexpr QRgb fill = 0xFF00FF00;  // what lies under a painter before it draws

// Format_RGB32 stores no transparency, so a half-transparent fill ends up as the blended opaque
// colour, which is what the pixel checks expect to read.
QImage blankImage(int width, int height, QRgb colour = fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A painted header band together with the height the tests measure against.
struct Band {
    QImage image;
    // Band height in widget pixels, not multiplied by the pixel ratio: 26 at 96 dpi and 52 at 192.
    // Code that indexes a ratio-2 image has to multiply it itself.
    int H = 0;
};

// pixelRatio 2 paints as on a desktop that scales its widgets by two: the
// image's pixels are screen pixels, two to a widget pixel.
Band paintedBand(int dpi, const QString &title, int left, int right, int clientWidth = 240,
                 int screenWidth = 240, int pixelRatio = 1)
{
    // The pin must come before makeFonts, because the font pixel sizes are derived from the
    // resolution in force when they are made.
    pinDisplayDpi(dpi, dpi);
    makeFonts();
    Band band;
    // Worked out with mulDivRound and not taken from headerBandHeight, so that a test can compare
    // the two.
    band.H = mulDivRound(26, dpi, 96);
    // Ten spare rows below the band keep the fill colour, which lets tests see where the dividing
    // line ends and that nothing is painted further down.
    band.image = blankImage(screenWidth * pixelRatio, (band.H + 10) * pixelRatio);
    // Has to be set before the painter is opened on the image, as the painter takes its scaling
    // from the device when it begins.
    band.image.setDevicePixelRatio(pixelRatio);
    QPainter painter(&band.image);
    paintHeaderBand(painter, clientWidth, screenWidth, title, 26, left, right);
    return band;
}

// A plain unweighted sum from 0 to 765, good enough to tell darker from lighter.
int brightness(QRgb colour)
{
    return qRed(colour) + qGreen(colour) + qBlue(colour);
}

// The smallest rectangle holding every pixel that differs from `under`.
QRect inkBounds(const QImage &image, QRgb under = fill)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != under)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The tolerance applies to red, green and blue separately and is inclusive; alpha is ignored, so
// palette colours can be passed without masking.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
        std::abs(qGreen(a) - qGreen(b)) <= tolerance && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, so moving one here changes
// what state the later ones start from.
class DrawingKitTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, even a failed one, so a black style never
    // leaks into the next. The pinned resolution and the fonts are not reset; a test that depends
    // on them must set them up itself.
    void cleanup() { setBlackStyle(false); }

    // Keep this first among the tests: once another one has called pinDisplayDpi, the screen's own
    // value can no longer be observed.
    void firstReadTakesThePrimaryScreensLogicalDpi();
    void scalingFollowsTheWorkedValues_data();
    void scalingFollowsTheWorkedValues();
    void mulDivRoundRoundsHalfAwayFromZero_data();
    void mulDivRoundRoundsHalfAwayFromZero();
    void paletteFollowsTheBlackStyle();
    void menusBoxesTipsAndEditsTakeTheProgramsStyleUnderADarkDesktop_data();
    void menusBoxesTipsAndEditsTakeTheProgramsStyleUnderADarkDesktop();

    void fontsFollowTheHeightRule_data();
    void fontsFollowTheHeightRule();
    void onlyTheDoneFontIsStruckOut();

    void headerBandHasGradientAndDividingLine_data();
    void headerBandHasGradientAndDividingLine();
    void titleShadowIsDrawnOneUnitAboveTheWhiteTitle_data();
    void titleShadowIsDrawnOneUnitAboveTheWhiteTitle();
    void headerButtonsShowTheirFaces_data();
    void headerButtonsShowTheirFaces();
    void headerButtonOutlineIsOneScreenPixelWide_data();
    void headerButtonOutlineIsOneScreenPixelWide();
    void buttonStateNoneDrawsNothing();
    void dividingLineSpansTheScreenWhenTheClientIsNarrower();
    void titleWiderThanTheScreenIsClippedOnBothSides();

    void penLineIsLaidLikeAGdiPen_data();
    void penLineIsLaidLikeAGdiPen();

    void pageIndicatorSitsInTheListsLowerRightCorner_data();
    void pageIndicatorSitsInTheListsLowerRightCorner();
    void pageIndicatorCentredSitsLowerThanAtTheTop();
    void pageIndicatorTooWideMovesLeftInsteadOfBeingCut();

    void fillGradientBlendsWithAlpha_data();
    void fillGradientBlendsWithAlpha();
    void fillGradientExcludesRightAndBottomEdges();
    void fillGradientRunsFromColourAToColourB();

    void picturesHaveTheirSizesAndKeyColours_data();
    void picturesHaveTheirSizesAndKeyColours();
    void keyedImageLeavesKeyPixelsTransparent();
    void keyedImageIsStretchedToTheRectangle();
    void keyedImageOfNothingDrawsNothing();
};

void DrawingKitTest::firstReadTakesThePrimaryScreensLogicalDpi()
{
    // This runs first: nothing has pinned the resolution yet.
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(displayDpiX(), qRound(screen->logicalDotsPerInchX()));
    QCOMPARE(displayDpiY(), qRound(screen->logicalDotsPerInchY()));

    // A pin takes effect even after the screen's value has been read: 13 units at 192 dpi are 13 *
    // 192 / 96 = 26 pixels.
    pinDisplayDpi(192, 192);
    QCOMPARE(ScaleX(13), 26);
    QCOMPARE(ScaleY(13), 26);
}

void DrawingKitTest::scalingFollowsTheWorkedValues_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QList<int>>("expected");
    // The columns of the expected lists line up with these units, and the test function repeats
    // the same list; change both together. At 96 dpi a unit is a pixel, so the units are their own
    // expected values.
    const QList<int> units {1, 2, 3, 5, 8, 9, 11, 20, 26, 30, 31, 40};
    QTest::newRow("96 dpi") << 96 << units;
    // The uneven ratio 4/3 shows the rounding: 2 units are 2.67 and give 3, 40 units are 53.33 and
    // give 53.
    QTest::newRow("128 dpi") << 128 << QList<int> {1, 3, 4, 7, 11, 12, 15, 27, 35, 40, 41, 53};
    QTest::newRow("192 dpi") << 192 << QList<int> {2, 4, 6, 10, 16, 18, 22, 40, 52, 60, 62, 80};
}

void DrawingKitTest::scalingFollowsTheWorkedValues()
{
    QFETCH(int, dpi);
    QFETCH(QList<int>, expected);
    const QList<int> units {1, 2, 3, 5, 8, 9, 11, 20, 26, 30, 31, 40};
    pinDisplayDpi(dpi, dpi);
    for (int i = 0; i < units.size(); ++i) {
        QCOMPARE(ScaleX(units[i]), expected[i]);
        QCOMPARE(ScaleY(units[i]), expected[i]);
        QCOMPARE(mulDivRound(units[i], dpi, 96), expected[i]);
    }
    // Different resolutions for the two axes prove that ScaleX and ScaleY do not share one value.
    // 40 is the last unit in the list, hence expected.last() for the vertical result.
    pinDisplayDpi(96, dpi);
    QCOMPARE(ScaleX(40), 40);
    QCOMPARE(ScaleY(40), expected.last());
}

void DrawingKitTest::mulDivRoundRoundsHalfAwayFromZero_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");
    QTest::newRow("-3 at 96") << -3 << 96 << 96 << -3;
    // -1 * 144 / 96 is -1.5 and becomes -2; the next row mirrors it with 1.5 becoming 2. Adding a
    // half and truncating would give -1 here.
    QTest::newRow("-1 at 144, half down") << -1 << 144 << 96 << -2;
    QTest::newRow("1 at 144, half up") << 1 << 144 << 96 << 2;
    QTest::newRow("zero") << 0 << 144 << 96 << 0;
    // 143 / 96 is about 1.49, just short of the half, so it stays 1.
    QTest::newRow("below half") << 1 << 143 << 96 << 1;
}

void DrawingKitTest::mulDivRoundRoundsHalfAwayFromZero()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(mulDivRound(a, b, c), expected);
}

void DrawingKitTest::paletteFollowsTheBlackStyle()
{
    // Compares addresses: currentPalette must hand out one of the two shared palette objects, not
    // a copy with equal colours.
    QCOMPARE(&currentPalette(), &lightPalette);
    QCOMPARE(lightPalette.statsText & 0xFFFFFF, QRgb(0x00009C));
    QCOMPARE(darkPalette.statsText & 0xFFFFFF, QRgb(0xFCD667));
    QCOMPARE(windowBackground(), QColor(Qt::white));
    setBlackStyle(true);
    QCOMPARE(&currentPalette(), &darkPalette);
    QCOMPARE(windowBackground(), QColor(Qt::black));
}

void DrawingKitTest::menusBoxesTipsAndEditsTakeTheProgramsStyleUnderADarkDesktop_data()
{
    QTest::addColumn<bool>("black");
    QTest::newRow("white style") << false;
    QTest::newRow("black style") << true;
}

void DrawingKitTest::menusBoxesTipsAndEditsTakeTheProgramsStyleUnderADarkDesktop()
{
    QFETCH(bool, black);
    // A dark desktop theme, as the platform hands it over before the style is set.
    QApplication::setPalette(QPalette(QColor(0x2A, 0x2A, 0x2E)));
    setBlackStyle(black);
    const QRgb background = windowBackground().rgb() & 0xFFFFFF;
    const QRgb text = currentPalette().text & 0xFFFFFF;

    QMenu menu;
    menu.addAction(QStringLiteral("Completed"));
    menu.addAction(QStringLiteral("Archive"));
    // popup returns at once, whereas exec would block the test in the menu's own event loop. The
    // wait below makes sure the menu is on screen before it is grabbed.
    menu.popup(QPoint(40, 40));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QImage shot = menu.grab().toImage();
    // Sampled close to the right edge and at half height, between the two entries, to read the
    // menu's background and not the letters of a label.
    QCOMPARE(rgbAt(shot, shot.width() - 5, shot.height() / 2), background);
    menu.close();

    // The box is never shown; its palette already tells which colours it would use. Like the menu
    // and the edit, it is created after the style was set.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zorvane"), QStringLiteral("Delete?"),
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.palette().color(QPalette::Window).rgb() & 0xFFFFFF, background);
    QCOMPARE(box.palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, text);
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase).rgb() & 0xFFFFFF, background);
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText).rgb() & 0xFFFFFF, text);
    QLineEdit edit;
    QCOMPARE(edit.palette().color(QPalette::Base).rgb() & 0xFFFFFF, background);
    QCOMPARE(edit.palette().color(QPalette::Text).rgb() & 0xFFFFFF, text);
}

void DrawingKitTest::fontsFollowTheHeightRule_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QList<int>>("heights");  // header, item, done, stats, page, button
    // The heights are points * dpi / 72 with the fraction dropped, made negative: 12.5 points at
    // 96 dpi are 16.67 and give -16, and 10.5 points at 128 dpi are 18.67 and give -18.
    QTest::newRow("96 dpi") << 96 << QList<int> {-16, -16, -16, -12, -10, -14};
    QTest::newRow("128 dpi") << 128 << QList<int> {-22, -21, -21, -16, -14, -18};
    QTest::newRow("192 dpi") << 192 << QList<int> {-33, -32, -32, -24, -21, -28};
}

void DrawingKitTest::fontsFollowTheHeightRule()
{
    QFETCH(int, dpi);
    QFETCH(QList<int>, heights);
    // Same order as the heights column and as the `made` list below: header, item, done, stats,
    // page, button. The three lists and the weights are matched by index.
    const QList<double> points {12.5, 12, 12, 9, 8, 10.5};
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(fontHeight(points[i], dpi), heights[i]);

    pinDisplayDpi(dpi, dpi);
    // The fonts have to be remade after the pin; otherwise the sizes would be those of an earlier
    // resolution.
    makeFonts();
    const AppFonts &f = fonts();
    const QList<const QFont *> made {&f.headerFont, &f.itemFont, &f.doneFont,
                                     &f.statsFont,  &f.pageFont, &f.buttonFont};
    const QList<int> weights {600, 600, 600, 400, 600, 700};
    for (int i = 0; i < made.size(); ++i) {
        // The rule yields negative heights while QFont takes a positive pixel size, so the sign is
        // turned.
        QCOMPARE(made[i]->pixelSize(), -heights[i]);
        QCOMPARE(int(made[i]->weight()), weights[i]);
        QCOMPARE(made[i]->family(), QStringLiteral("Tahoma"));
    }
}

void DrawingKitTest::onlyTheDoneFontIsStruckOut()
{
    makeFonts();
    const AppFonts &f = fonts();
    QVERIFY(f.doneFont.strikeOut());
    for (const QFont *font : {&f.headerFont, &f.itemFont, &f.statsFont, &f.pageFont, &f.buttonFont})
        QVERIFY(!font->strikeOut());
}

void DrawingKitTest::headerBandHasGradientAndDividingLine_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("black");
    QTest::newRow("96 dpi, white style") << 96 << false;
    QTest::newRow("192 dpi, white style") << 192 << false;
    QTest::newRow("96 dpi, black style") << 96 << true;
}

void DrawingKitTest::headerBandHasGradientAndDividingLine()
{
    QFETCH(int, dpi);
    QFETCH(bool, black);
    setBlackStyle(black);
    const Palette &palette = currentPalette();
    const Band band = paintedBand(dpi, QString(), 0, 0);
    // One pixel at 96 dpi and two at 192.
    const int lineWidth = dpi / 96;
    // The line is centred on y = H with the extra row above, as in the pen line test. At 96 dpi it
    // is row 26, just under the band's rows 0 to 25; at 192 dpi it is rows 51 and 52, so it covers
    // the band's last row.
    const int lineTop = band.H - lineWidth / 2;

    QVERIFY(near(rgbAt(band.image, 120, 0), palette.headerTop, 4));
    // The row right above the line is the lowest one where the gradient is still visible. The
    // tolerance of 4 allows for the colour not having quite reached its end value there.
    QVERIFY(near(rgbAt(band.image, 120, lineTop - 1), palette.headerBottom, 4));
    QVERIFY(brightness(rgbAt(band.image, 120, 0)) >=
            brightness(rgbAt(band.image, 120, band.H / 2)));
    // Both outermost columns and the middle, to show that the line runs the full width. The row
    // after its last one must still hold the fill.
    for (int x : {0, 120, 239}) {
        for (int row = lineTop; row < lineTop + lineWidth; ++row)
            QCOMPARE(rgbAt(band.image, x, row), QRgb(0x000000));
        QCOMPARE(rgbAt(band.image, x, lineTop + lineWidth), fill & 0xFFFFFF);
    }
    QCOMPARE(band.H, dpi == 96 ? 26 : 52);
    // Relies on the resolution that paintedBand pinned for this row.
    QCOMPARE(headerBandHeight(), band.H);
}

void DrawingKitTest::titleShadowIsDrawnOneUnitAboveTheWhiteTitle_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("96 dpi") << 96;
    QTest::newRow("192 dpi") << 192;
}

void DrawingKitTest::titleShadowIsDrawnOneUnitAboveTheWhiteTitle()
{
    QFETCH(int, dpi);
    // The same band without a title is the reference: a pixel that differs between the two images
    // is title ink.
    const Band plain = paintedBand(dpi, QString(), 0, 0);
    const Band titled = paintedBand(dpi, QStringLiteral("Zorvane"), 0, 0);
    // The distance between the shadow and the white copy: 1 pixel at 96 dpi, 2 at 192.
    const int drop = ScaleY(1);
    const QRgb shadow = lightPalette.headerBottom & 0xFFFFFF;

    // The first rows of ink are the shadow copy alone: darker than the band,
    // and exactly the shadow colour where a glyph covers a pixel fully.
    int firstInkRow = -1;
    int firstWhiteRow = -1;
    int left = 240;
    int right = -1;
    // Stops after the first row that contains white, so both rows found are the topmost of their
    // kind.
    for (int row = 0; row < titled.H && firstWhiteRow < 0; ++row) {
        for (int x = 0; x < 240; ++x) {
            const QRgb before = rgbAt(plain.image, x, row);
            const QRgb after = rgbAt(titled.image, x, row);
            if (after != before && firstInkRow < 0)
                firstInkRow = row;
            if (after == 0xFFFFFF && firstWhiteRow < 0)
                firstWhiteRow = row;
        }
    }
    // A second full pass is needed for the horizontal extent, because the search above stops
    // early. The shadow is shifted only vertically, so it does not disturb the centre.
    for (int row = 0; row < titled.H; ++row) {
        for (int x = 0; x < 240; ++x) {
            if (rgbAt(titled.image, x, row) != rgbAt(plain.image, x, row)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY(firstInkRow >= 0);
    QVERIFY(firstWhiteRow > firstInkRow);
    bool fullShadowInFirstRows = false;
    // The white copy starts `drop` rows lower, so these rows can hold shadow only. Partly covered
    // pixels are merely darker than the band; at least one pixel must be covered fully and show
    // the exact shadow colour.
    for (int row = firstInkRow; row < firstInkRow + drop; ++row) {
        for (int x = 0; x < 240; ++x) {
            const QRgb after = rgbAt(titled.image, x, row);
            QVERIFY(brightness(after) <= brightness(rgbAt(plain.image, x, row)));
            fullShadowInFirstRows |= after == shadow;
        }
    }
    QVERIFY(fullShadowInFirstRows);

    bool whiteWithShadowAbove = false;
    for (int x = 0; x < 240; ++x) {
        // Starts at `drop` so that row - drop never goes above the image.
        for (int row = drop; row < titled.H; ++row) {
            if (rgbAt(titled.image, x, row) == 0xFFFFFF &&
                rgbAt(titled.image, x, row - drop) == shadow)
                whiteWithShadowAbove = true;
        }
    }
    QVERIFY(whiteWithShadowAbove);

    // Centred on the screen width.
    QVERIFY(std::abs((left + right) / 2 - 120) <= ScaleX(3));
}

void DrawingKitTest::headerButtonsShowTheirFaces_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("state");
    QTest::addColumn<QRgb>("face");
    // State 1 is a button at rest and 2 a pressed one; 0, used by other tests, means no button.
    QTest::newRow("96 dpi, shown") << 96 << 1 << QRgb(0x8C8C8C);
    QTest::newRow("96 dpi, pressed") << 96 << 2 << QRgb(0xBEBEBE);
    QTest::newRow("192 dpi, shown") << 192 << 1 << QRgb(0x8C8C8C);
    QTest::newRow("192 dpi, pressed") << 192 << 2 << QRgb(0xBEBEBE);
}

void DrawingKitTest::headerButtonsShowTheirFaces()
{
    QFETCH(int, dpi);
    QFETCH(int, state);
    QFETCH(QRgb, face);
    const Band band = paintedBand(dpi, QStringLiteral("Work"), state, state);
    const int middle = band.H / 2;
    // Not scaled: paintedBand takes its widths in pixels and leaves them at 240 for both
    // resolutions, while the buttons inside grow with the dpi.
    const int S = 240;

    // Five units in from either side lies between the face's outline and its glyph, so the plain
    // face colour shows.
    QCOMPARE(rgbAt(band.image, ScaleX(5), middle), face);
    QCOMPARE(rgbAt(band.image, S - ScaleX(5), middle), face);
    // One-pixel black outline on the face's left and right edges.
    QCOMPARE(rgbAt(band.image, ScaleX(2), middle), QRgb(0x000000));
    QCOMPARE(rgbAt(band.image, ScaleX(30) - 1, middle), QRgb(0x000000));
    QCOMPARE(rgbAt(band.image, S - ScaleX(31), middle), QRgb(0x000000));
    QCOMPARE(rgbAt(band.image, S - ScaleX(3) - 1, middle), QRgb(0x000000));
    QVERIFY(rgbAt(band.image, ScaleX(2) + 1, middle) != 0x000000);
    QVERIFY(rgbAt(band.image, ScaleX(2) - 1, middle) != 0x000000);

    // The glyphs: white with their shadow, between the face edges.
    bool leftGlyph = false;
    bool rightGlyph = false;
    // The title is also white, so it has to be short enough to stay out of both scanned ranges; a
    // long one would pass for a glyph. The last 11 units on the right must stay free of white,
    // which fixes the side the right glyph sits on.
    for (int row = 0; row < band.H; ++row) {
        for (int x = ScaleX(9); x < ScaleX(30); ++x)
            leftGlyph |= rgbAt(band.image, x, row) == 0xFFFFFF;
        for (int x = S - ScaleX(31); x < S - ScaleX(11); ++x)
            rightGlyph |= rgbAt(band.image, x, row) == 0xFFFFFF;
        for (int x = S - ScaleX(11); x < S; ++x)
            QVERIFY(rgbAt(band.image, x, row) != 0xFFFFFF);
    }
    QVERIFY(leftGlyph);
    QVERIFY(rightGlyph);
}

void DrawingKitTest::headerButtonOutlineIsOneScreenPixelWide_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixelRatio");
    QTest::newRow("96 dpi") << 96 << 1;
    QTest::newRow("192 dpi") << 192 << 1;
    // Ends up with the same left face as the row before: at ratio 2 the edges 2 and 30 become
    // screen pixels 4 to 59, just as at a real 192 dpi. A one-unit outline would be two pixels
    // wide here and fail.
    QTest::newRow("192 dpi, desktop scaled by two") << 96 << 2;
}

void DrawingKitTest::headerButtonOutlineIsOneScreenPixelWide()
{
    QFETCH(int, dpi);
    QFETCH(int, pixelRatio);
    const Band band = paintedBand(dpi, QString(), 1, 1, 240, 240, pixelRatio);
    const int middle = band.H / 2 * pixelRatio;
    const int S = 240;
    // The faces' outer edges, in screen pixels: first and last pixel of each.
    const int edges[][2] = {{ScaleX(2), ScaleX(30)}, {S - ScaleX(31), S - ScaleX(3)}};
    for (const auto &[left, right] : edges) {
        // Edges are given in widget pixels with the right one exclusive. Scaling before
        // subtracting 1 finds the last screen pixel: 30 * 2 - 1 = 59, whereas (30 - 1) * 2 would
        // give 58.
        const int first = left * pixelRatio;
        const int last = right * pixelRatio - 1;
        QCOMPARE(rgbAt(band.image, first, middle), QRgb(0x000000));
        QCOMPARE(rgbAt(band.image, first + 1, middle), QRgb(0x8C8C8C));
        QVERIFY(rgbAt(band.image, first - 1, middle) != 0x000000);
        QCOMPARE(rgbAt(band.image, last, middle), QRgb(0x000000));
        QCOMPARE(rgbAt(band.image, last - 1, middle), QRgb(0x8C8C8C));
        QVERIFY(rgbAt(band.image, last + 1, middle) != 0x000000);
    }
    // The same along the top and bottom edges, in the middle of the left face
    // (above the dividing line).
    const int x = (ScaleX(2) + ScaleX(30)) / 2 * pixelRatio;
    int black = 0;
    // Ends one unit above the band's bottom to keep the black dividing line out of the count. What
    // remains is one pixel for the top edge and one for the bottom; a two-pixel outline would
    // count 4.
    for (int y = 0; y < (band.H - ScaleX(1)) * pixelRatio; ++y)
        black += rgbAt(band.image, x, y) == 0x000000;
    QCOMPARE(black, 2);
}

void DrawingKitTest::buttonStateNoneDrawsNothing()
{
    const Band band = paintedBand(96, QStringLiteral("A"), 0, 2);
    // The gradient runs vertically, so an untouched column looks like any other in the same row.
    // Column 60 serves as reference because it lies outside both the button area and the short
    // centred title.
    for (int row = 0; row < band.H; ++row) {
        for (int x = 0; x < ScaleX(31); ++x)
            QCOMPARE(rgbAt(band.image, x, row), rgbAt(band.image, ScaleX(60), row));
    }
    // The right button is still drawn, so state 0 on one side does not suppress the other.
    QCOMPARE(rgbAt(band.image, 240 - ScaleX(5), band.H / 2), QRgb(0xBEBEBE));
}

void DrawingKitTest::dividingLineSpansTheScreenWhenTheClientIsNarrower()
{
    for (int dpi : {96, 192}) {
        const Band band = paintedBand(dpi, QStringLiteral("Home"), 0, 0, 200, 480);
        const int lineWidth = dpi / 96;
        // The first and last column of the client (0 and 199) and of the strip beyond it (200 and
        // 479): the line must not stop or break at the client's edge.
        for (int x : {0, 199, 200, 479})
            QCOMPARE(rgbAt(band.image, x, band.H - lineWidth / 2), QRgb(0x000000));
        QCOMPARE(band.H, ScaleY(26));
        // The band itself covers only the client.
        for (int row = 0; row < band.H - lineWidth / 2; ++row) {
            QVERIFY(rgbAt(band.image, 199, row) != (fill & 0xFFFFFF));
            QCOMPARE(rgbAt(band.image, 200, row), fill & 0xFFFFFF);
        }
    }
}

void DrawingKitTest::titleWiderThanTheScreenIsClippedOnBothSides()
{
    const QString title(60, QLatin1Char('W'));
    const Band band = paintedBand(96, title, 0, 0, 240, 480);
    // With client and screen equally wide, a centred title that is too long must lose letters at
    // both ends, so white shows up in columns 0 and 239.
    const Band clipped = paintedBand(96, title, 0, 0, 240, 240);
    bool inkAtLeftEdge = false;
    bool inkAtRightEdge = false;
    for (int row = 0; row < clipped.H; ++row) {
        inkAtLeftEdge |= rgbAt(clipped.image, 0, row) == 0xFFFFFF;
        inkAtRightEdge |= rgbAt(clipped.image, 239, row) == 0xFFFFFF;
    }
    QVERIFY(inkAtLeftEdge);
    QVERIFY(inkAtRightEdge);
    // With a screen wider than the client, nothing of the title lies beyond the client.
    for (int row = 0; row < band.H; ++row) {
        for (int x = 240; x < 480; ++x)
            QCOMPARE(rgbAt(band.image, x, row), fill & 0xFFFFFF);
    }
    // Nothing of it lies below the band.
    for (int x = 0; x < 240; ++x) {
        // Begins at H + 1 because row H holds the dividing line at 96 dpi.
        for (int row = clipped.H + 1; row < clipped.image.height(); ++row)
            QCOMPARE(rgbAt(clipped.image, x, row), fill & 0xFFFFFF);
    }
}

void DrawingKitTest::penLineIsLaidLikeAGdiPen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    // The first row is y - width / 2 in integer division and the line covers `width` rows: width 2
    // at y 5 gives 4 and 5, width 3 gives 4 to 6, width 4 gives 3 to 6. Width 0 counts as 1.
    QTest::newRow("one pixel, on y") << 1 << 5 << 5;
    QTest::newRow("two pixels, the extra row above y") << 2 << 4 << 5;
    QTest::newRow("three pixels, centred on y") << 3 << 4 << 6;
    QTest::newRow("four pixels") << 4 << 3 << 6;
    QTest::newRow("width 0 still draws one row") << 0 << 5 << 5;
}

void DrawingKitTest::penLineIsLaidLikeAGdiPen()
{
    QFETCH(int, width);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QImage image = blankImage(20, 12);
    {
        QPainter painter(&image);
        fillPenLine(painter, 3, 15, 5, width, 0x0000FF);  // the alpha byte does not matter
    }
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The horizontal end is exclusive: from 3 to 15 paints columns 3 to 14.
            const bool onLine = y >= firstRow && y <= lastRow && x >= 3 && x < 15;
            QCOMPARE(rgbAt(image, x, y), onLine ? QRgb(0x0000FF) : fill & 0xFFFFFF);
        }
    }
}

namespace {

// A list 200 units high whose top lies under a header band, on a screen 240
// units wide with 20 units below the list, with `indicator` painted over it.
struct PaintedIndicator {
    QImage image;
    // The list's rectangle in image pixels, from which the tests derive where the indicator should
    // be.
    QRect list;
};

PaintedIndicator paintedIndicator(int dpi, const PageIndicator &indicator)
{
    pinDisplayDpi(dpi, dpi);
    makeFonts();
    PaintedIndicator painted;
    painted.list = QRect(0, ScaleY(26), ScaleX(240), ScaleY(200));
    // 246 units are 26 for the header, 200 for the list and 20 below it. The spare strip makes
    // text that slips under the list visible to inkBounds.
    painted.image = blankImage(ScaleX(240), ScaleY(246));
    QPainter painter(&painted.image);
    paintPageIndicator(painter, indicator, painted.list, painted.image.width());
    return painted;
}

}  // namespace

void DrawingKitTest::pageIndicatorSitsInTheListsLowerRightCorner_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("leftUnits");
    // The alignment travels through the table as an int and is turned back into Qt::Alignment when
    // the indicator is built.
    QTest::addColumn<int>("vertical");
    QTest::addColumn<QRgb>("colour");
    const int top = Qt::AlignTop;
    const int centred = Qt::AlignVCenter;
    QTest::newRow("item list at 96 dpi") << 96 << 30 << top << QRgb(0xFF000000);
    QTest::newRow("item list at 192 dpi") << 192 << 30 << top << FixedColour::activePageIndicator;
    QTest::newRow("history viewer at 96 dpi") << 96 << 40 << centred << QRgb(0xFFDC0000);
    QTest::newRow("history viewer at 192 dpi") << 192 << 40 << centred << QRgb(0xFFDC0000);
}

void DrawingKitTest::pageIndicatorSitsInTheListsLowerRightCorner()
{
    QFETCH(int, dpi);
    QFETCH(int, leftUnits);
    QFETCH(int, vertical);
    QFETCH(QRgb, colour);
    const PageIndicator indicator {.currentPage = 0,
                                   .lastPage = 2,
                                   .colour = colour,
                                   .leftUnits = leftUnits,
                                   .vertical = Qt::Alignment(vertical)};
    const PaintedIndicator painted = paintedIndicator(dpi, indicator);
    const QRect ink = inkBounds(painted.image);
    // Position plus size gives the exclusive edge; QRect::right() and bottom() would be one less.
    const int right = painted.list.x() + painted.list.width();
    const int bottom = painted.list.y() + painted.list.height();
    // The corners of this constructor are inclusive, hence the - 1. At 96 dpi with 30 units the
    // box covers columns 210 to 239 and rows 208 to 225.
    const QRect box(QPoint(right - ScaleX(leftUnits), bottom - ScaleY(18)),
                    QPoint(right - 1, bottom - 1));

    QVERIFY(!ink.isEmpty());
    QVERIFY2(box.contains(ink),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
    // Left-aligned in its box: the "1" begins within a glyph's side bearing.
    QVERIFY(ink.left() - box.left() <= ScaleX(3));
    // Drawn in the colour asked for: the stems of the digits are fully covered.
    bool fullColour = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x)
            fullColour |= rgbAt(painted.image, x, y) == (colour & 0xFFFFFF);
    }
    QVERIFY(fullColour);
}

void DrawingKitTest::pageIndicatorCentredSitsLowerThanAtTheTop()
{
    for (int dpi : {96, 192}) {
        const PaintedIndicator atTop = paintedIndicator(dpi, {.lastPage = 2, .colour = 0xFF000000});
        const PaintedIndicator centred = paintedIndicator(
            dpi, {.lastPage = 2, .colour = 0xFF000000, .vertical = Qt::AlignVCenter});
        // Measured after paintedIndicator, which has made the page font for this resolution.
        const int lineHeight = QFontMetrics(fonts().pageFont).height();
        const int drop = (ScaleY(18) - lineHeight) / 2;
        // Without spare height in the 18-unit box both alignments would look the same and the
        // comparison would prove nothing.
        QVERIFY(drop > 0);
        const QRect topInk = inkBounds(atTop.image);
        const QRect centredInk = inkBounds(centred.image);
        // One pixel of slack for rounding half the spare height.
        QVERIFY(std::abs(centredInk.top() - topInk.top() - drop) <= 1);
        QCOMPARE(centredInk.left(), topInk.left());
        QCOMPARE(centredInk.size(), topInk.size());
    }
}

void DrawingKitTest::pageIndicatorTooWideMovesLeftInsteadOfBeingCut()
{
    for (int dpi : {96, 192}) {
        const PaintedIndicator painted =
            paintedIndicator(dpi, {.currentPage = 12344, .lastPage = 99998, .colour = 0xFF000000});
        const QRect ink = inkBounds(painted.image);
        const int right = painted.list.x() + painted.list.width();
        const QString text = QStringLiteral("12345 / 99999");
        const int textWidth = QFontMetrics(fonts().pageFont).horizontalAdvance(text);
        QVERIFY(textWidth > ScaleX(30));
        QVERIFY(ink.left() < right - ScaleX(30));
        // The text's start moves left just as far as its width requires: the ink begins left of
        // the usual 30 units but not before right - textWidth.
        QVERIFY(ink.left() >= right - textWidth);
        QVERIFY(ink.right() < right);
        // The last "9" is whole: the ink reaches close to the list's right edge.
        QVERIFY(ink.right() >= right - ScaleX(3));
    }
}

void DrawingKitTest::fillGradientBlendsWithAlpha_data()
{
    QTest::addColumn<QRgb>("under");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QRgb>("expected");
    // 204 of 255 is 0.8. The colour's channels are 0xB4 = 180, so over white 0.8 * 180 + 0.2 * 255
    // = 195 = 0xC3, and over black 0.8 * 180 = 144 = 0x90.
    QTest::newRow("204 over white") << QRgb(0xFFFFFFFF) << 204 << QRgb(0xC3C3C3);
    QTest::newRow("204 over black") << QRgb(0xFF000000) << 204 << QRgb(0x909090);
    QTest::newRow("opaque over black") << QRgb(0xFF000000) << 255 << QRgb(0xB4B4B4);
}

void DrawingKitTest::fillGradientBlendsWithAlpha()
{
    QFETCH(QRgb, under);
    QFETCH(int, alpha);
    QFETCH(QRgb, expected);
    QImage image = blankImage(40, 30, under);
    {
        QPainter painter(&image);
        fillGradient(painter, 0, 0, 40, 30, FixedColour::dimming, FixedColour::dimming, true,
                     alpha);
    }
    for (const QPoint &p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
        QCOMPARE(rgbAt(image, p.x(), p.y()), expected);
}

void DrawingKitTest::fillGradientExcludesRightAndBottomEdges()
{
    QImage image = blankImage(12, 12);
    {
        QPainter painter(&image);
        // The arguments are left, top, right and bottom, not a width and height: this paints
        // columns 2 to 7 and rows 3 to 8. The checks below take the first and last painted pixel
        // and a neighbour on each of the four sides.
        fillGradient(painter, 2, 3, 8, 9, 0xFF102030, 0xFF102030, false, 255);
    }
    QCOMPARE(rgbAt(image, 2, 3), QRgb(0x102030));
    QCOMPARE(rgbAt(image, 7, 8), QRgb(0x102030));
    QCOMPARE(rgbAt(image, 8, 8), fill & 0xFFFFFF);
    QCOMPARE(rgbAt(image, 7, 9), fill & 0xFFFFFF);
    QCOMPARE(rgbAt(image, 1, 3), fill & 0xFFFFFF);
    QCOMPARE(rgbAt(image, 2, 2), fill & 0xFFFFFF);
}

void DrawingKitTest::fillGradientRunsFromColourAToColourB()
{
    QImage image = blankImage(100, 100);
    {
        QPainter painter(&image);
        fillGradient(painter, 0, 0, 100, 50, 0xFF000000, 0xFFFFFFFF, false, 255);
        // Starts at row 50, which the first fill leaves free because its bottom edge is exclusive.
        // The flag true makes the colour change from top to bottom.
        fillGradient(painter, 0, 50, 100, 100, 0xFF000000, 0xFFFFFFFF, true, 255);
    }
    QVERIFY(near(rgbAt(image, 0, 20), 0x000000, 4));
    QVERIFY(near(rgbAt(image, 99, 20), 0xFFFFFF, 4));
    QCOMPARE(rgbAt(image, 50, 0), rgbAt(image, 50, 49));  // horizontal: columns are even
    // Over 50 rows each step is about 5 levels, against about 2.5 over the 100 columns above, so
    // the tolerance is wider here.
    QVERIFY(near(rgbAt(image, 30, 50), 0x000000, 8));
    QVERIFY(near(rgbAt(image, 30, 99), 0xFFFFFF, 8));
    QCOMPARE(rgbAt(image, 0, 75), rgbAt(image, 99, 75));  // vertical: rows are even
}

void DrawingKitTest::picturesHaveTheirSizesAndKeyColours_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("key");
    QTest::newRow("140 red lamp on white") << 140 << QSize(26, 26) << QRgb(0xFFFFFF);
    QTest::newRow("141 green lamp on white") << 141 << QSize(26, 26) << QRgb(0xFFFFFF);
    QTest::newRow("145 red lamp on black") << 145 << QSize(26, 26) << QRgb(0x000000);
    QTest::newRow("146 green lamp on black") << 146 << QSize(26, 26) << QRgb(0x000000);
    QTest::newRow("142 blue face") << 142 << QSize(98, 38) << QRgb(0x9D199D);
    QTest::newRow("143 grey face") << 143 << QSize(98, 38) << QRgb(0xEE09D1);
    QTest::newRow("144 darker blue face") << 144 << QSize(98, 38) << QRgb(0x800080);
    QTest::newRow("131 about strip") << 131 << QSize(33, 169) << QRgb(0xFFFFFF);
    QTest::newRow("132 program picture") << 132 << QSize(48, 48) << QRgb(0xFFFFFF);
}

void DrawingKitTest::picturesHaveTheirSizesAndKeyColours()
{
    QFETCH(int, id);
    QFETCH(QSize, size);
    QFETCH(QRgb, key);
    const QImage image = picture(id);
    QCOMPARE(image.size(), size);
    const int w = size.width() - 1;
    const int h = size.height() - 1;
    // All four corners carry the key colour, which a keyed draw leaves out; the centre must
    // differ, so the picture is not blank.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
        QCOMPARE(rgbAt(image, corner.x(), corner.y()), key);
    QVERIFY(rgbAt(image, size.width() / 2, size.height() / 2) != key);
}

void DrawingKitTest::keyedImageLeavesKeyPixelsTransparent()
{
    const QImage face = picture(142);
    QImage canvas = blankImage(120, 60, 0xFFFF0000);
    {
        QPainter painter(&canvas);
        // The rectangle is 98 by 38, the picture's own size, so source and canvas pixels match one
        // to one.
        drawKeyedImage(painter, face, 10, 5, 108, 43, 98, 38);
    }
    int keyPixels = 0;
    for (int y = 0; y < 38; ++y) {
        for (int x = 0; x < 98; ++x) {
            const QRgb source = rgbAt(face, x, y);
            const QRgb shown = rgbAt(canvas, 10 + x, 5 + y);
            if (source == 0x9D199D) {
                ++keyPixels;
                QCOMPARE(shown, QRgb(0xFF0000));
            } else {
                QCOMPARE(shown, source);
            }
        }
    }
    // At least the four corners are key pixels; without this count the test could pass on a
    // picture that has none.
    QVERIFY(keyPixels >= 4);
    // The pixels just left of the top left corner and just past the exclusive bottom right corner
    // stay untouched.
    QCOMPARE(rgbAt(canvas, 9, 5), QRgb(0xFF0000));
    QCOMPARE(rgbAt(canvas, 108, 43), QRgb(0xFF0000));
}

void DrawingKitTest::keyedImageIsStretchedToTheRectangle()
{
    const QImage face = picture(142);
    QImage doubled = blankImage(196, 76, 0xFFFF0000);
    QImage odd = blankImage(150, 50, 0xFFFF0000);
    {
        QPainter painter(&doubled);
        drawKeyedImage(painter, face, 0, 0, 196, 76, 98, 38);
        QPainter oddPainter(&odd);
        drawKeyedImage(oddPainter, face, 0, 0, 150, 50, 98, 38);
    }
    for (int y = 0; y < 38; ++y) {
        for (int x = 0; x < 98; ++x) {
            const QRgb source = rgbAt(face, x, y);
            const QRgb expected = source == 0x9D199D ? 0xFF0000 : source;
            // At exactly double size a source pixel becomes a 2 by 2 block. Exact equality on the
            // block's diagonal rules out smoothing, which would also smear the key colour into the
            // face's edge.
            QCOMPARE(rgbAt(doubled, 2 * x, 2 * y), expected);
            QCOMPARE(rgbAt(doubled, 2 * x + 1, 2 * y + 1), expected);
        }
    }
    for (const QPoint &corner : {QPoint(0, 0), QPoint(149, 0), QPoint(0, 49), QPoint(149, 49)})
        QCOMPARE(rgbAt(odd, corner.x(), corner.y()), QRgb(0xFF0000));
    // Nearest source pixel at an uneven scale: 75 * 98 / 150 = 49 and 25 * 38 / 50 = 19.
    QCOMPARE(rgbAt(odd, 75, 25), rgbAt(face, 49, 19));
    QVERIFY(rgbAt(odd, 148, 25) != 0xFF0000);  // the face reaches the right edge
}

void DrawingKitTest::keyedImageOfNothingDrawsNothing()
{
    QImage canvas = blankImage(20, 20);
    {
        QPainter painter(&canvas);
        // Two ways of having nothing to draw: a null image, then a valid picture with left and
        // right both 10, which makes the rectangle zero wide.
        drawKeyedImage(painter, QImage(), 0, 0, 20, 20, 10, 10);
        drawKeyedImage(painter, picture(142), 10, 10, 10, 20, 98, 38);
    }
    QCOMPARE(canvas, blankImage(20, 20));
    // Numbers without a picture yield a null image, which the first call above shows can be drawn
    // without effect.
    QVERIFY(picture(139).isNull());
    QVERIFY(picture(147).isNull());
    QCOMPARE(picture(101).size(), QSize(64, 64));
    QVERIFY(!programIcon().isNull());
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output is included at the end, where
// the class is already complete.
ZORVANE_TEST_MAIN_WIDGETS(DrawingKitTest)
#include "tst_drawingkit.moc"
