#include "app/application.h"
#include "store/itemops.h"
#include "store/listtext.h"
#include "store/listwriteback.h"
#include "store/projecttable.h"
#include "support/eventloop.h"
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
#include <QScopeGuard>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// Runs `step` on the event it is posted, then goes.
class RunFirst : public QObject {
public:
    RunFirst(QObject *parent, std::function<void()> step) : QObject(parent), step_(std::move(step))
    { }

    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        deleteLater();
        step_();
        return true;
    }

private:
    std::function<void()> step_;
};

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
        writeBytes(data->path("proj.dat"), projectTableOf(names));
    }

    ItemListScreen *itemListOnTop() const
    {
        return qobject_cast<ItemListScreen *>(frame->topScreen());
    }

    // Runs step once, as soon as an item list of `title` is on top.
    void whenListOnTop(const QString &title, std::function<void(ItemListScreen *)> step)
    {
        runOnceWhen(
            this,
            [this, title] {
                ItemListScreen *items = itemListOnTop();
                return items && items->title() == title;
            },
            [this, step] { step(itemListOnTop()); });
    }

    void openRow(int row)
    {
        list->rows()->selectRow(row);
        QTest::keyClick(list->rows(), Qt::Key_Return);
    }

    // The user's Enter on `row` as soon as the project list is on top again,
    // ahead of whatever was posted before it: the end of a write among them.
    void openRowAtOnceWhenListOnTop(int row)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(frame.get(), &Frame::topScreenChanged, this, [this, row, connection] {
            if (frame->topScreen() != list)
                return;
            disconnect(*connection);
            QCoreApplication::postEvent(new RunFirst(this, [this, row] { openRow(row); }),
                                        new QEvent(QEvent::User), Qt::HighEventPriority);
        });
    }

    // The held lines as a screen shows them, the empty one after the last line end too.
    QStringList heldLines()
    {
        QStringList lines;
        for (int line = 0; line < listLineCount(store()); ++line)
            lines.append(*getListItem(store(), line));
        return lines;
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
    // Work.txt, and Home's change waits, is told over Work, and comes back
    // once the project list is on top again.
    void aFailedWriteOfOneListNeverLeaksIntoTheNext()
    {
        writeProjects({{"Home", {"-----", "h"}}, {"Work", {"-----", "w"}}});
        start();
        queueMessageAnswer(QMessageBox::Ok);
        QString workKey;
        QStringList workShows;
        QString homeAgainKey;
        QStringList homeAgainShows;
        whenListOnTop("Home", [&](ItemListScreen *home) {
            addStringToEnd(store(), 0, QStringLiteral("for home"));
            makeListUnwritable(*data, "Home");
            openRowAtOnceWhenListOnTop(1);
            QTest::keyClick(home, Qt::Key_Escape);
            whenListOnTop("Work", [&](ItemListScreen *work) {
                workKey = store().list.textKey;
                workShows = heldLines();
                addStringToEnd(store(), 1, QStringLiteral("for work"));
                QTest::keyClick(work, Qt::Key_Escape);
                whenListOnTop("Home", [&](ItemListScreen *homeAgain) {
                    homeAgainKey = store().list.textKey;
                    homeAgainShows = heldLines();
                    makeListWritable(*data, "Home");
                    QTest::keyClick(homeAgain, Qt::Key_Escape);
                });
            });
        });
        openRow(0);

        QTRY_VERIFY(!homeAgainKey.isEmpty());
        QTRY_COMPARE(frame->topScreen(), static_cast<Screen *>(list));
        finishListWrites(store());
        QCOMPARE(workKey, projectKey("Work"));
        QCOMPARE(workShows, QStringList({"-----", "w", ""}));
        QCOMPARE(messageLog(), QStringList {"The list could not be saved."});
        QCOMPARE(homeAgainKey, projectKey("Home"));
        QCOMPARE(homeAgainShows, QStringList({"-----", "h", "for home", ""}));
        QCOMPARE(readBytes(data->path("Work.txt")), writtenListFile({"-----", "w", "for work"}));
        QCOMPARE(readBytes(data->path("Home.txt")), writtenListFile({"-----", "h", "for home"}));
        QCOMPARE(store().projectRecord(0)->openCount, 2);
        QCOMPARE(store().projectRecord(1)->openCount, 2);
        QVERIFY(!listWaitsToBeSaved(store(), projectKey("Home")));
    }

    // The same moment in the store: Home's closing write has failed, its end
    // not yet taken in, when Work's list is opened.
    void openingAListWhileAnotherListsWriteFailsHoldsTheOpenedOne()
    {
        writeProjects({{"Home", {"-----", "h"}}, {"Work", {"-----", "w"}}});
        getProjectData(store(), nullptr);
        setListWritesInBackground(store(), true);
        QVERIFY(openListData(store(), 0) > 0);
        addStringToEnd(store(), 0, QStringLiteral("for home"));
        makeListUnwritable(*data, "Home");
        QVERIFY(closeListText(store(), 0));

        QVERIFY(openListData(store(), 1) > 0);
        QCOMPARE(store().list.textKey, projectKey("Work"));
        QCOMPARE(heldLines(), QStringList({"-----", "w", ""}));
        QVERIFY(listWaitsToBeSaved(store(), projectKey("Home")));
        addStringToEnd(store(), 1, QStringLiteral("for work"));
        QVERIFY(closeListText(store(), 1));
        finishListWrites(store());
        QCOMPARE(readBytes(data->path("Work.txt")), writtenListFile({"-----", "w", "for work"}));

        makeListWritable(*data, "Home");
        QVERIFY(writeBackUnsavedLists(store()));
        QCOMPARE(readBytes(data->path("Home.txt")), writtenListFile({"-----", "h", "for home"}));
    }
};

ZORVANE_TEST_MAIN_WIDGETS(ListOwnerTest)
#include "tst_listowner.moc"
