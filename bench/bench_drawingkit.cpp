// The painters every screen calls on each paint: the header band, the
// translucent fill of the entry dialog and a keyed picture, at 96 and 192 dpi.

#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace {

// Measures the mean time of three painters on an offscreen image, at two display densities. Each
// density gets its own fonts and canvas, and the painters then draw over one another on that
// canvas. The time per call is the whole loop divided by the rounds: 4,000,000 ns over 500 rounds
// is 8 us.
constexpr int Rounds = 500;

double microsecondsPerCall(QImage &canvas, const std::function<void(QPainter &)> &paint)
{
    // Opened before the timer starts, so setting up the painter is not counted.
    QPainter painter(&canvas);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Rounds; ++i)
        paint(painter);
    return double(timer.nsecsElapsed()) / 1e3 / Rounds;
}

}  // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QImage face = picture(142);
    for (int dpi : {96, 192}) {
        // The density is pinned before the fonts are made and the sizes scaled, so that both
        // follow it.
        pinDisplayDpi(dpi, dpi);
        makeFonts();
        const int width = ScaleX(240);
        const int height = ScaleY(320);
        QImage canvas(width, height, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels.
        canvas.fill(Qt::white);
        std::printf("%d dpi, %d x %d\n", dpi, width, height);
        std::printf("  header band, both buttons:      %8.2f us\n",
                    microsecondsPerCall(canvas, [&](QPainter &p) {
                        paintHeaderBand(p, width, width, QStringLiteral("Work"), 26, 1, 2);
                    }));
        std::printf("  whole-screen fill, alpha 204:   %8.2f us\n",
                    microsecondsPerCall(canvas, [&](QPainter &p) {
                        fillGradient(p, 0, 0, width, height, FixedColour::dimming,
                                     FixedColour::dimming, true, 204);
                    }));
        std::printf("  keyed button face, stretched:   %8.2f us\n",
                    microsecondsPerCall(canvas, [&](QPainter &p) {
                        drawKeyedImage(p, face, 10, 10, 10 + ScaleX(98), 10 + ScaleY(38), 98, 38);
                    }));
    }
    return 0;
}
