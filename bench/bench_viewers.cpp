// A page turn of the history viewer, with the repaint that follows, at the end
// of a history of 100,000 lines against one of 100 lines; and the opening, at
// which the file is read and its lines found once. Run offscreen.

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

namespace {

constexpr int Turns = 400;
constexpr int Runs = 5;

QByteArray historyFile(int lines)
{
    QString text(QChar(0xFEFF));
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("05.03,14:07 - x item %1 with a few words of text\r\n").arg(i);
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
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
// each key released, with the repaint it causes): the fastest of a few runs.
double pageTurn(const QString &dir, int lines)
{
    const OpenViewer viewer(dir, lines, nullptr);
    ViewerRows *rows = viewer->rows();
    QTest::keyClick(rows, Qt::Key_End);
    double best = 1e30;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Turns; ++i)
            QTest::keyClick(rows, i % 2 == 0 ? Qt::Key_Left : Qt::Key_Right);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e3 / Turns);
    }
    return best;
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

    const double shortTurn = pageTurn(dir.path(), 100);
    const double longTurn = pageTurn(dir.path(), 100000);
    const double ratio = longTurn / shortTurn;
    std::printf("%-32s %13s %13s %8s\n", "", "100 lines", "100000 lines", "ratio");
    std::printf("%-32s %10.1f us %10.1f us %8.2f  %s\n", "page turn + repaint at the end",
                shortTurn, longTurn, ratio, ratio <= 1.5 ? "ok" : "TOO SLOW");
    std::printf("%-32s %10.1f us %10.1f us\n", "opening (read, find the lines)",
                opening(dir.path(), 100), opening(dir.path(), 100000));
    return 0;
}
