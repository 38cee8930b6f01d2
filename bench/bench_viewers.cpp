// A page turn of the history viewer, with the repaint that follows, at the end
// of a history of 100,000 lines against one of 100 lines; and the opening, at
// which the file is read and its lines found once. Medians of runs taken in
// turns. Run offscreen.

#include "benchsupport.h"
#include "store/store.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/viewers/viewerrows.h"
#include "ui/viewers/viewerscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Turns = 400;
constexpr int Runs = 15;
constexpr double TurnLimit = 1.5;

QByteArray historyFile(int lines)
{
    QString text(QChar(0xFEFF));
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("05.03,14:07 - x item %1 with a few words of text\r\n").arg(i);
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The history viewer on project "Work" with `lines` history lines, shown, on a
// store of its own: the viewer works on the store and the last key row it is
// given, so both live as long as it does.
class OpenViewer {
public:
    OpenViewer(const QString &dir, int lines, double *openUs) : store_(dir)
    {
        writeFile(dir + QStringLiteral("/Work_History.txt"), historyFile(lines));
        ProjectRecord record;
        record.setName(u"Work");
        store_.table.projects = std::vector<ProjectRecord> {record};
        store_.table.projectCount = 1;

        QElapsedTimer timer;
        timer.start();
        screen_ = std::make_unique<ViewerScreen>(store_, lastKeyRow_, ViewerKind::History, 0);
        if (openUs)
            *openUs = double(timer.nsecsElapsed()) / 1e3;
        screen_->resize(ScaleX(240), ScaleY(268));
        screen_->show();
        (void)QTest::qWaitForWindowExposed(screen_.get());
    }

    ViewerScreen *operator->() const { return screen_.get(); }

private:
    Store store_;
    int lastKeyRow_ = -1;
    std::unique_ptr<ViewerScreen> screen_;
};

// Microseconds per page turn near the file's end (Left and Right in turn,
// each key released, with the repaint it causes), one sample of `Turns`.
double pageTurns(const OpenViewer &viewer)
{
    ViewerRows *rows = viewer->rows();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Turns; ++i)
        QTest::keyClick(rows, i % 2 == 0 ? Qt::Key_Left : Qt::Key_Right);
    return double(timer.nsecsElapsed()) / 1e3 / Turns;
}

double opening(const QString &dir, int lines)
{
    double us = 0;
    const OpenViewer viewer(dir, lines, &us);
    return us;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    pinDisplayDpi(96, 96);
    makeFonts();
    QTemporaryDir dir;

    // Both viewers stay open and take turns, so both meet the same moments
    // of a busy machine.
    QTemporaryDir shortDir, longDir;
    const OpenViewer shortViewer(shortDir.path(), 100, nullptr);
    const OpenViewer longViewer(longDir.path(), 100000, nullptr);
    QTest::keyClick(shortViewer->rows(), Qt::Key_End);
    QTest::keyClick(longViewer->rows(), Qt::Key_End);
    std::vector<double> shortTurns, longTurns, shortOpens, longOpens;
    for (int run = 0; run < Runs; ++run) {
        shortTurns.push_back(pageTurns(shortViewer));
        longTurns.push_back(pageTurns(longViewer));
    }
    for (int run = 0; run < Runs; ++run) {
        shortOpens.push_back(opening(dir.path(), 100));
        longOpens.push_back(opening(dir.path(), 100000));
    }
    const double shortTurn = median(shortTurns);
    const double longTurn = median(longTurns);
    const double ratio = longTurn / shortTurn;
    std::printf("medians of %d runs each, the two lengths in turns\n", Runs);
    std::printf("%-32s %13s %13s %8s\n", "", "100 lines", "100000 lines", "ratio");
    std::printf("%-32s %10.1f us %10.1f us %8.2f  at most %.1f  %s\n",
                "page turn + repaint at the end", shortTurn, longTurn, ratio, TurnLimit,
                ratio <= TurnLimit ? "ok" : "TOO SLOW");
    std::printf("%-32s %10.1f us %10.1f us %8.2f  (no goal: the file is read)\n",
                "opening (read, find the lines)", median(shortOpens), median(longOpens),
                median(longOpens) / median(shortOpens));
    std::printf("SUMMARY viewers | page turn, 100k / 100 lines | %.2f | %.1f\n", ratio, TurnLimit);
    return 0;
}
