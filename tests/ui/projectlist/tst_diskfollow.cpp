#include "i18n/strings.h"
#include "i18n/synctexts.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/projectfixture.h"
#include "support/projectlistwindow.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/notice.h"
#include "ui/pagemodel/pagemodel.h"
#include "ui/projectlist/diskfollow.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"
#include "ui/viewers/viewerrows.h"
#include "ui/viewers/viewerscreen.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>

#include <memory>

using namespace testsupport;

namespace {

// The marker line first: every item is in the active part.
QStringList numberedItems(int count, const QString &prefix = QStringLiteral("item"))
{
    QStringList lines {QStringLiteral("-----")};
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(prefix).arg(i);
    return lines;
}

// What a take-in reports.
TakenInChanges taken(bool list, bool table)
{
    TakenInChanges changes;
    changes.listChanged = list;
    changes.tableChanged = table;
    return changes;
}

}  // namespace

// The screen on top follows what another program (a sync engine) changed in
// the data folder: the same item stays selected on its page, the rows show
// the table as it is now, a viewer reads its file again, a notice tells; and
// nothing is taken in under an open dialog or menu.
class TestDiskFollow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    ProjectListScreen *list = nullptr;

    Store &store() { return data->store; }

    void start(const QStringList &projects = {QStringLiteral("Home"), QStringLiteral("Work")})
    {
        for (const QString &name : projects)
            writeProjectFiles(data->dir(), name, numberedItems(30));
        writeBytes(data->path(QStringLiteral("proj.dat")), projectTableOf(projects));
        QVERIFY(showProjectListWindow(frame, list, store(), data->settings));
        list->followChangesOnDisk();
        QVERIFY(list->diskFollower());
        // The look at the start is over before a test changes anything.
        QTRY_VERIFY(!list->diskFollower()->isWaiting());
    }

    // The item list of `project` on top, without a nested loop of its own.
    std::unique_ptr<ItemListScreen> openItems(int project)
    {
        auto items = std::make_unique<ItemListScreen>(store(), project);
        frame->openScreen(items.get());
        return items;
    }

    void selectLine(ItemListScreen &items, int line)
    {
        store().projectRecord(items.project())->currentLine = line;
        items.refreshListView(items.project());
    }

    QString selectedText(ItemListScreen &items)
    {
        const std::optional<int> line = rowToLine(store(), items.rows()->selection());
        return line ? getListItem(store(), *line).value_or(QString()) : QStringLiteral("(none)");
    }

    QStringList rowNames()
    {
        QStringList names;
        for (int row = 0; row < list->rows()->rowCount(); ++row) {
            const ProjectRecord *record = store().projectRecord(list->rows()->itemData(row));
            names << (record ? record->nameString() : QStringLiteral("-"));
        }
        return names;
    }

    // A file changed by another program: the follower hears of it.
    void changeAFile()
    {
        QFile history(data->path(QStringLiteral("Work_History.txt")));
        QVERIFY(history.open(QIODevice::Append));
        history.write(QStringLiteral("from elsewhere\r\n").toUtf8());
    }

private slots:
    void init()
    {
        pinDisplayDpi(96, 96);
        makeFonts();
        setBlackStyle(false);
        data = std::make_unique<DataDirFixture>();
    }

    void cleanup()
    {
        frame.reset();
        data.reset();
        setInterfaceLanguage(0, QString());
        setBlackStyle(false);
    }

    // The list as the take-in left it; the same item selected, on its page.
    void itemListKeepsTheSelectedItem_data()
    {
        QTest::addColumn<QStringList>("newLines");
        QTest::addColumn<QString>("selected");
        QStringList twoAbove = numberedItems(30);
        twoAbove.insert(1, QStringLiteral("new 1"));
        twoAbove.insert(1, QStringLiteral("new 2"));
        QTest::newRow("lines added above it") << twoAbove << "item 25";
        QStringList doneThere = numberedItems(30);
        doneThere[25] = QStringLiteral("^item 25");
        QTest::newRow("done on the other machine") << doneThere << "^item 25";
        QStringList removedAbove = numberedItems(30);
        removedAbove.remove(1, 10);
        QTest::newRow("lines removed above it") << removedAbove << "item 25";
        QStringList itsOwnGone = numberedItems(30);
        itsOwnGone.removeAt(25);
        QTest::newRow("it went: the same place") << itsOwnGone << "item 26";
    }

    void itemListKeepsTheSelectedItem()
    {
        QFETCH(QStringList, newLines);
        QFETCH(QString, selected);
        start();
        const auto items = openItems(0);
        selectLine(*items, 25);
        QCOMPARE(selectedText(*items), QStringLiteral("item 25"));
        const ItemListScreen::Place place = items->place();
        QCOMPARE(place.text, QStringLiteral("item 25"));
        // As the take-in leaves an unchanged held list: read again.
        writeProjectFiles(data->dir(), QStringLiteral("Home"), newLines);
        getListData(store(), 0, ListKindList);
        items->followChanges(place, taken(true, false));
        QCOMPARE(selectedText(*items), selected);
        const int line = int(newLines.indexOf(selected));
        QCOMPARE(store().page.currentPage, (line - 1) / store().page.rowsPerPage);
        QVERIFY(items->rows()->rowShowsItem(items->rows()->selection()));
        frame->closeScreen(items.get());
    }

    // A project added elsewhere comes into the rows, the selection stays on
    // the project it was on, and the open item list follows its project to
    // its new row.
    void rowsShowTheTableAsItIsNow()
    {
        start({QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Zeta")});
        list->rows()->selectRow(1);
        const auto items = openItems(2);
        const ItemListScreen::Place place = items->place();
        writeProjectFiles(data->dir(), QStringLiteral("Alpha"), numberedItems(3));
        writeBytes(data->path(QStringLiteral("proj.dat")),
                   projectTableOf(
                       {QStringLiteral("Alpha"), QStringLiteral("Work"), QStringLiteral("Zeta")}));
        // As a take-in leaves the table: the one in the file.
        store().table.projectsDirty = 0;
        list->followChangedTable();
        items->followChanges(place, taken(false, true));
        QCOMPARE(rowNames(),
                 (QStringList {QStringLiteral("Alpha"), QStringLiteral("Work"),
                               QStringLiteral("Zeta")}));
        QCOMPARE(store()
                     .projectRecord(list->rows()->itemData(list->rows()->selectedRow()))
                     ->nameString(),
                 QStringLiteral("Work"));
        QCOMPARE(items->title(), QStringLiteral("Zeta"));
        QCOMPARE(items->project(), 2);
        frame->closeScreen(items.get());
    }

    // The viewer reads its file again when it changed; its page stays.
    void viewerReadsItsFileAgain()
    {
        start();
        int lastKeyRow = -1;
        ViewerScreen viewer(store(), lastKeyRow, ViewerKind::History, 1);
        frame->openScreen(&viewer);
        QCOMPARE(viewer.rows()->lineCount(), 0);
        QSignalSpy followed(list->diskFollower(), &DiskFollower::followed);
        changeAFile();
        QTRY_COMPARE_WITH_TIMEOUT(viewer.rows()->lineCount(), 1, 2000);
        QCOMPARE(followed.size(), 1);
        frame->closeScreen(&viewer);
    }

    // An open menu or entry dialog keeps what it was opened on: the change is
    // taken in once it closed.
    void changesWaitForAnOpenDialogOrMenu_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("row menu") << false;
        QTest::newRow("entry dialog") << true;
    }

    void changesWaitForAnOpenDialogOrMenu()
    {
        QFETCH(bool, dialog);
        start();
        QSignalSpy followed(list->diskFollower(), &DiskFollower::followed);
        QMenu menu(list);
        menu.addAction(QStringLiteral("entry"));
        std::unique_ptr<EntryDialog> entry;
        if (dialog) {
            entry = std::make_unique<EntryDialog>(store(), list, -1);
            frame->openScreen(entry.get());
        } else {
            menu.popup(list->mapToGlobal(QPoint(20, 60)));
            QTRY_VERIFY(QApplication::activePopupWidget());
        }
        QSignalSpy reported(&list->diskFollower()->watch(), &FolderWatch::changed);
        changeAFile();
        // The watch reported it and the follower put it off; it goes on
        // putting it off while it looks again and again, until the watch
        // reports the next change, a settling time and several looks later.
        QTRY_VERIFY(!reported.isEmpty());
        QVERIFY(list->diskFollower()->isWaiting());
        const qsizetype reports = reported.size();
        writeBytes(data->path(QStringLiteral("Home_History.txt")), utf16File({"from elsewhere"}));
        QTRY_VERIFY(reported.size() > reports);
        QVERIFY(list->diskFollower()->isWaiting());
        QCOMPARE(followed.size(), 0);
        if (dialog)
            frame->closeScreen(entry.get());
        else
            menu.close();
        QTRY_COMPARE(followed.size(), 1);
        QVERIFY(!list->diskFollower()->isWaiting());
    }

    // A table whose counts drifted from the lists (proj.dat counts none, each
    // list holds 30) is put right at the start without a word: nothing came
    // from another machine. A list that changes on disk later is told.
    void countsPutRightAtTheStartAreNotTold()
    {
        start();
        QCOMPARE(store().projectRecord(0)->openCount, 30);
        QCOMPARE(store().projectRecord(1)->openCount, 30);
        QCOMPARE(shownNotice(), QStringList());
        QSignalSpy followed(list->diskFollower(), &DiskFollower::followed);
        writeProjectFiles(data->dir(), QStringLiteral("Work"), numberedItems(31));
        QTRY_COMPARE_WITH_TIMEOUT(followed.size(), 1, 5000);
        QCOMPARE(store().projectRecord(1)->openCount, 31);
        QCOMPARE(shownNotice().value(0), syncText(SyncText::Merged));
    }

    // The notice lies just above the soft-key bar, in the style the program
    // paints in and in its language, and goes after a while.
    void noticeInTheProgramsStyle_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("black");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("face");
        QTest::newRow("English, white") << 0 << false << "Changes from another machine were merged."
                                        << FixedColour::noteBackground;
        QTest::newRow("German, black")
            << 1 << true << "Änderungen von einem anderen Rechner wurden übernommen."
            << darkPalette.headerTop;
        QTest::newRow("Italian, white")
            << 2 << false << "Le modifiche da un altro computer sono state unite."
            << FixedColour::noteBackground;
        QTest::newRow("French, black")
            << 3 << true << "Les modifications d'un autre ordinateur ont été fusionnées."
            << darkPalette.headerTop;
    }

    void noticeInTheProgramsStyle()
    {
        QFETCH(int, language);
        QFETCH(bool, black);
        QFETCH(QString, text);
        QFETCH(QRgb, face);
        start();
        setInterfaceLanguage(language, data->dir());
        setBlackStyle(black);
        showNotice({syncText(SyncText::Merged), syncText(SyncText::KeptTwice).arg(u"item 3")});
        QCOMPARE(shownNotice().value(0), text);
        QVERIFY(shownNotice().value(1).contains(QStringLiteral("item 3")));
        auto *notice = frame->findChild<QWidget *>(QStringLiteral("notice"));
        QVERIFY(notice);
        const QRect area = frame->screenArea();
        QCOMPARE(notice->geometry().bottom(), area.bottom());
        QVERIFY(notice->height() < area.height() / 2);
        const QImage image = frame->grab().toImage();
        const QPoint inside(notice->geometry().right() - 2, notice->geometry().bottom() - 2);
        QCOMPARE(QColor(image.pixel(inside)), opaque(face));
        // The rows above the notice are untouched.
        QCOMPARE(QColor(image.pixel(QPoint(inside.x(), notice->geometry().top() - 2))),
                 windowBackground());
        // It goes after a while, whatever its style (waited for once).
        if (language == 0)
            QTRY_VERIFY_WITH_TIMEOUT(shownNotice().isEmpty(), NoticeShownMs + 2000);
    }
};

ZORVANE_TEST_MAIN_WIDGETS(TestDiskFollow)
#include "tst_diskfollow.moc"
