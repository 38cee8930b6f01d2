#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

class QPainter;

// The seven colours of a colour style.
struct Palette {
    QRgb background;
    QRgb headerTop;
    QRgb headerBottom;
    QRgb text;
    QRgb statsText;
    QRgb separator;
    QRgb doneText;
};

extern const Palette lightPalette;
extern const Palette darkPalette;

// The style the program paints in: the black style or the white one. Set at
// start and by the style toggle from the settings, read anew at every paint.
void setBlackStyle(bool on);
bool blackStyle();

// The palette the style selects.
const Palette &currentPalette();

// The whole-window background: white, or black in the black style.
QColor windowBackground();

// A selected row: the system's highlight colours, read at every paint.
QColor selectionBackground();
QColor selectionText();

// Colours that are the same in both styles.
namespace FixedColour {
inline constexpr QRgb buttonFace = 0xFF8C8C8C;
inline constexpr QRgb buttonFacePressed = 0xFFBEBEBE;
inline constexpr QRgb glyphShadow = 0xFF404040;
inline constexpr QRgb titleFace = 0xFFFFFFFF;
inline constexpr QRgb dividingLine = 0xFF000000;
inline constexpr QRgb reviewBox = 0xFFFFFF99;
inline constexpr QRgb markerLine = 0xFFFF0000;
inline constexpr QRgb activePageIndicator = 0xFFDC0000;
inline constexpr QRgb dimming = 0xFFB4B4B4;
inline constexpr QRgb noteBackground = 0xFFFFF6C8;  // the entry dialog's refusal line
inline constexpr QRgb noteText = 0xFF000000;
inline constexpr QRgb aboutLink = 0xFF3E2DA0;  // "Credits" and "Donate" on the About screen
inline constexpr QRgb foundText = 0xFFFFC040;  // behind what matched, on Find's rows
}  // namespace FixedColour

// A colour of the tables as an opaque QColor, whatever its alpha byte holds.
QColor opaque(QRgb colour);

// The rectangle from (left, top) to (right, bottom), right and bottom edges
// excluded, as GDI gives rectangles; empty where the edges cross.
QRect rectFromEdges(int left, int top, int right, int bottom);

// A horizontal line as a GDI pen `width` pixels wide draws it along y, from x1
// up to x2 (excluded): an even width puts its extra row of pixels above y, and
// a width below 1 still draws one row.
void fillPenLine(QPainter &painter, int x1, int x2, int y, int width, QRgb colour);

// Where the keyboard is: a dotted ring one pixel inside `rect`, the current
// palette's text colour over its background, so it shows on any face in
// either style.
void paintFocusRing(QPainter &painter, const QRect &rect);
// Paints the focus ring over `widget` (a control drawn by Qt, a field) each
// time it paints with the focus.
void keepFocusRing(QWidget &widget);

enum HeaderButtonState { HeaderButtonNone = 0, HeaderButtonShown = 1, HeaderButtonPressed = 2 };

// Every screen's header band is this high, in design units.
inline constexpr int HeaderBandUnits = 26;

// The header band's height in pixels, scaled as paintHeaderBand scales it.
int headerBandHeight();

// The header band at the top of a screen's client area: gradient, title with
// its shadow copy, optional "<" and "+" buttons, dividing line. screenWidth is
// the width of the whole screen (the frame's client width). Returns 1.
int paintHeaderBand(QPainter &painter, int clientWidth, int screenWidth, const QString &title,
                    int heightUnits, int leftButton, int rightButton);

// A two-colour gradient over (x1, y1)-(x2, y2), right and bottom edges
// excluded, laid over what is there with opacity alpha (255 opaque).
void fillGradient(QPainter &painter, int x1, int y1, int x2, int y2, QRgb colourA, QRgb colourB,
                  bool vertical, int alpha);

// Draws (0, 0, sourceWidth, sourceHeight) of image stretched onto (x1, y1)-(x2, y2);
// every pixel of the image's top-left colour is transparent.
void drawKeyedImage(QPainter &painter, const QImage &image, int x1, int y1, int x2, int y2,
                    int sourceWidth, int sourceHeight);

// A picture resource by its number (131, 132, 140 to 146, and 101 the icon at
// 64 x 64); a null image when unknown.
QImage picture(int id);

// The program's icon (101) at every size it is drawn in.
QIcon programIcon();
