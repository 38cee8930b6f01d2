// A page turn and an item action on the item list screen, each with the repaint
// that follows, on a long list against a short one. Run offscreen.

#include "core/appcontext.h"
#include "store/listtext.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/pagemodel/pagemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int Turns = 300;
constexpr int Actions = 40;  // lines 0 to 39: backlog items in both lists

// Half backlog, half active part, so that page turns stay inside one part.
QByteArray listFile(int lines)
{
    const int backlog = lines / 2;
    QString text(QChar(0xFEFF));
    for (int i = 0; i <= lines; ++i) {
        text += i == backlog ? QStringLiteral("-----")
                             : QStringLiteral("item %1 with a few words of text").arg(i);
        text += QStringLiteral("\r\n");
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

std::unique_ptr<ItemListScreen> openScreen(const QString &dir, int lines)
{
    writeFile(dir + QStringLiteral("/Work.txt"), listFile(lines));
    writeFile(dir + QStringLiteral("/Work_History.txt"), QByteArray("\xFF\xFE", 2));
    writeFile(dir + QStringLiteral("/Work_Archive.txt"), QByteArray("\xFF\xFE", 2));
    resetAppContext();
    app().dataDir = dir;
    ProjectRecord record;
    record.setName(u"Work");
    record.backlogPasses = 5;  // past the review question
    app().table.projects = std::vector<ProjectRecord> {record};
    app().table.projectCount = 1;

    auto screen = std::make_unique<ItemListScreen>(0);
    screen->resize(ScaleX(240), ScaleY(268));
    screen->show();
    (void)QTest::qWaitForWindowExposed(screen.get());
    return screen;
}

// Microseconds per page turn (the page-down key, with the repaint it causes).
double pageTurn(const QString &dir, int lines)
{
    const auto screen = openScreen(dir, lines);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Turns; ++i)
        QTest::keyClick(screen->rows(), Qt::Key_PageDown);
    const double us = double(timer.nsecsElapsed()) / 1e3 / Turns;
    screen->command(CommandCancel);
    return us;
}

// Microseconds per item action (as the item menu runs it after a choice) with
// its refresh and repaint; each action moves a different line to the end.
double itemAction(const QString &dir, int lines, int command)
{
    const auto screen = openScreen(dir, lines);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Actions; ++i) {
        runItemAction(screen.get(), command, i, 0);
        notePageAction();
        screen->refreshListView(0);
    }
    const double us = double(timer.nsecsElapsed()) / 1e3 / Actions;
    screen->command(CommandCancel);
    return us;
}

void report(const char *what, double shortList, double longList)
{
    const double ratio = longList / shortList;
    std::printf("%-32s %10.1f us %10.1f us %8.2f  %s\n", what, shortList, longList, ratio,
                ratio <= 5.0 ? "ok" : "TOO SLOW");
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    pinDisplayDpi(96, 96);
    makeFonts();
    QTemporaryDir dir;

    std::printf("%-32s %13s %13s %8s\n", "", "100 lines", "100000 lines", "ratio");
    report("page turn + repaint", pageTurn(dir.path(), 100), pageTurn(dir.path(), 100000));
    report("Completed + refresh", itemAction(dir.path(), 100, ItemCompleted),
           itemAction(dir.path(), 100000, ItemCompleted));
    report("Move to End + refresh", itemAction(dir.path(), 100, ItemMoveToEnd),
           itemAction(dir.path(), 100000, ItemMoveToEnd));
    return 0;
}
