#include "app/application.h"
#include "backup/backupengine.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"
#include "support/projectfixture.h"
#include "support/projectlistwindow.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/messagebox.h"
#include "ui/projectlist/projectlistscreen.h"
#include "ui/projectlist/projectrowview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// "proj.dat" bytes of projects with no counters: 100 bytes a record.
QByteArray tableOf(const QStringList &names)
{
    QByteArray bytes;
    for (const QString &name : names) {
        QByteArray record(ProjectRecordSize, '\0');
        const QByteArray units = utf16(name);
        record.replace(0, units.size(), units);
        bytes += record;
    }
    return bytes;
}

}  // namespace

// The list a screen shows, and the file a change reaches, are always those of
// the project the user opened, whatever became of another list's write.
class ListOwnerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DataDirFixture> data;
    std::unique_ptr<Frame> frame;
    ProjectListScreen *list = nullptr;

    Store &store() { return data->store; }

    void start()
    {
        pinDisplayDpi(96, 96);
        makeFonts();
        QVERIFY(showProjectListWindow(frame, list, store(), data->settings));
        setListWritesInBackground(store(), true);
    }

    void writeProjects(const QList<std::pair<QString, QStringList>> &projects)
    {
        QStringList names;
        for (const auto &[name, lines] : projects) {
            names.append(name);
            writeProjectFiles(data->dir(), name, lines);
        }
        writeBytes(data->path("proj.dat"), tableOf(names));
    }

    // A folder in the list file's place: no save can replace it.
    void makeListUnwritable(const QString &name)
    {
        QVERIFY(QFile::remove(data->path(name + ".txt")));
        QVERIFY(QDir(data->dir()).mkpath(name + ".txt/keep"));
    }

    void makeListWritable(const QString &name)
    {
        QVERIFY(QDir(data->path(name + ".txt")).removeRecursively());
    }

    ItemListScreen *itemListOnTop() const
    {
        return qobject_cast<ItemListScreen *>(frame->topScreen());
    }

    // Runs step once, as soon as an item list of `title` is on top.
    void whenListOnTop(const QString &title, std::function<void(ItemListScreen *)> step)
    {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, title, step] {
            ItemListScreen *items = itemListOnTop();
            if (!items || items->title() != title)
                return;
            poll->stop();
            poll->deleteLater();
            step(items);
        });
        poll->start(10);
    }

    void openRow(int row)
    {
        list->rows()->selectRow(row);
        QTest::keyClick(list->rows(), Qt::Key_Return);
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        data = std::make_unique<DataDirFixture>();
        messageLog().clear();
    }

    void cleanup()
    {
        if (frame)
            setListWritesInBackground(store(), false);
        frame.reset();
        data.reset();
    }

    // Home's closing write fails while the user, at once, opens Work: the
    // screen titled Work shows Work's lines, what is added there goes to
    // Work.txt, and Home's change waits to be saved, told, and shown again.
    void aFailedWriteOfOneListNeverLeaksIntoTheNext()
    {
        writeProjects({{"Home", {"-----", "h"}}, {"Work", {"-----", "w"}}});
        start();
        queueMessageAnswer(QMessageBox::Ok);
        QStringList workShows;
        QString workKey;
        whenListOnTop("Home", [&](ItemListScreen *home) {
            addStringToEnd(store(), 0, QStringLiteral("for home"));
            makeListUnwritable("Home");
            QTest::keyClick(home, Qt::Key_Escape);
            // At once, before the write's end is taken in.
            whenListOnTop("Work", [&](ItemListScreen *work) {
                workKey = store().list.textKey;
                for (int line = 0; line < listLineCount(store()); ++line)
                    workShows.append(*getListItem(store(), line));
                addStringToEnd(store(), 1, QStringLiteral("for work"));
                QTest::keyClick(work, Qt::Key_Escape);
            });
            openRow(1);
        });
        openRow(0);

        QTRY_VERIFY(!workKey.isEmpty());
        QCOMPARE(workKey, projectKey("Work"));
        QCOMPARE(workShows, QStringList({"-----", "w"}));
        // Home comes back with the reason once the project list is on top.
        QTRY_VERIFY(itemListOnTop() && itemListOnTop()->title() == "Home");
        QTRY_COMPARE(messageLog(), QStringList {"The list could not be saved."});
        QCOMPARE(store().list.textKey, projectKey("Home"));
        QCOMPARE(*getListItem(store(), 2), QString("for home"));
        finishListWrites(store());
        QCOMPARE(readBytes(data->path("Work.txt")), utf16File({"-----", "w", "for work"}) +
                     QByteArray(2, '\0'));
        QCOMPARE(store().projectRecord(1)->openCount, 2);

        makeListWritable("Home");
        QTest::keyClick(itemListOnTop(), Qt::Key_Escape);
        QTRY_COMPARE(frame->topScreen(), static_cast<Screen *>(list));
        finishListWrites(store());
        QCOMPARE(readBytes(data->path("Home.txt")), utf16File({"-----", "h", "for home"}) +
                     QByteArray(2, '\0'));
        QCOMPARE(store().projectRecord(0)->openCount, 2);
        QVERIFY(!listWaitsToBeSaved(store(), projectKey("Home")));
    }

    // A restore that reorders the projects, with Home's change waiting after
    // a failed write: Home's change is written first, the restore goes
    // through, and the list opened next is the restored one of its project.
    void aRestoreThatReordersTheProjectsKeepsEachListItsOwn()
    {
        writeProjects({{"Home", {"-----", "h"}}, {"Work", {"-----", "w"}}});
        QTemporaryDir backup;
        writeBytes(backup.path() + "/proj.dat", tableOf({"Work", "Home"}));
        writeProjectFiles(backup.path(), "Work", {"-----", "restored work"});
        writeProjectFiles(backup.path(), "Home", {"-----", "restored home"});
        start();
        queueMessageAnswer(QMessageBox::Ok);
        QSignalSpy ended(&store(), &Store::closingWriteEnded);
        whenListOnTop("Home", [&](ItemListScreen *home) {
            addStringToEnd(store(), 0, QStringLiteral("for home"));
            makeListUnwritable("Home");
            QTest::keyClick(home, Qt::Key_Escape);
        });
        openRow(0);
        QTRY_COMPARE(ended.size(), 1);
        QTRY_VERIFY(itemListOnTop());
        QTest::keyClick(itemListOnTop(), Qt::Key_Escape);
        QTRY_COMPARE(frame->topScreen(), static_cast<Screen *>(list));
        QTRY_VERIFY(listWaitsToBeSaved(store(), projectKey("Home")));
        messageLog().clear();

        makeListWritable("Home");
        const BackupResult restored = restoreFromFolder(store(), backup.path());
        QVERIFY(restored.complete());
        getProjectData(store(), list);
        QVERIFY(!listWaitsToBeSaved(store(), projectKey("Home")));
        QCOMPARE(store().keyOf(0), projectKey("Work"));

        whenListOnTop("Work",
                      [&](ItemListScreen *work) { QTest::keyClick(work, Qt::Key_Escape); });
        openRow(0);
        QTRY_COMPARE(frame->topScreen(), static_cast<Screen *>(list));
        finishListWrites(store());
        QCOMPARE(readBytes(data->path("Work.txt")),
                 utf16File({"-----", "restored work"}));
        QCOMPARE(readBytes(data->path("Home.txt")),
                 utf16File({"-----", "restored home"}));
        QVERIFY(messageLog().isEmpty());
    }
};

ZORVANE_TEST_MAIN_WIDGETS(ListOwnerTest)
#include "tst_listowner.moc"
