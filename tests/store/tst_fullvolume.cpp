// The store's writes on a real volume that is full (a small tmpfs, filled up):
// a line appended near the end of a file's last block gets part of its bytes
// in and then fails, and a save needs a block it cannot have. Whatever the
// write and however near the block's edge the file ends, the files are byte
// for byte what they were, and with room again the same write succeeds.

#include "core/clock.h"
#include "store/itemops.h"
#include "store/listfileappend.h"
#include "store/listtext.h"
#include "store/projecttable.h"
#include "support/fullvolume.h"
#include "support/projectfixture.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QTest>

#include <functional>

using namespace testsupport;

namespace {

constexpr qsizetype PageBytes = 4096;

// A line of `units` letters, for a file of a given size.
QString letters(qsizetype units)
{
    return QString(units, QLatin1Char('w'));
}

// Lines whose UTF-16 file (byte-order mark, CR LF after each, the terminator
// when given) is `size` bytes long; the marker line first when asked for.
QStringList linesOfFileSize(qsizetype size, bool withMarker, bool terminator)
{
    QStringList lines;
    qsizetype left = size - 2 - (terminator ? 2 : 0);
    if (withMarker) {
        lines.append(QStringLiteral("-----"));
        left -= 14;
    }
    lines.append(letters((left - 4) / 2));
    return lines;
}

enum class Write { ListAppend, HistoryLine, ArchiveLine, ListWriteBack, TableSave };

// The write, carried out on the store; true when it told success.
bool carryOut(Write write, Store &store)
{
    const QString item(98, QLatin1Char('E'));
    switch (write) {
    case Write::ListAppend:
        return appendItemsToListFile(store, 0, {item}) == ListFileAppend::Appended;
    case Write::HistoryLine:
        return historyItem(store, 0, HistoryCompleted, item) == 1;
    case Write::ArchiveLine:
        return archiveItem(store, 0, item) == 1;
    case Write::ListWriteBack:
        if (getListData(store, 0, ListKindList) <= 0)
            return false;
        addStringToEnd(store, 0, item);
        return writeListData(store, 0) == 1;
    case Write::TableSave:
        store.table.projects->front().completedTotal += 1;
        store.table.projectsDirty = 1;
        saveProjectData(store);
        return store.table.projectsDirty == 0;
    }
    return false;
}

}  // namespace

Q_DECLARE_METATYPE(Write)

class FullVolumeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pinClock(QDateTime(QDate(2026, 3, 5), QTime(14, 7))); }
    void cleanupTestCase() { unpinClock(); }

    void aWriteOnAFullVolumeLeavesEveryFileAsItWas_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("file");  // the file the write goes to
        QTest::addColumn<bool>("terminator");  // the file ends as a write-back leaves it
        QTest::addColumn<qsizetype>("room");  // bytes left in the file's last block
        struct Kind {
            const char *name;
            Write write;
            const char *file;
            bool terminator;
        };
        const Kind kinds[] = {
            {"list append", Write::ListAppend, "Work.txt", false},
            {"list append over the terminator", Write::ListAppend, "Work.txt", true},
            {"history line", Write::HistoryLine, "Work_History.txt", false},
            {"archive line", Write::ArchiveLine, "Work_Archive.txt", false},
            {"list write-back", Write::ListWriteBack, "Work.txt", true},
            {"table save", Write::TableSave, "proj.dat", false},
        };
        // The new line takes 200 bytes and more: from none of it fitting to
        // all but four bytes of it.
        for (const Kind &kind : kinds) {
            for (const qsizetype room : {0, 2, 50, 100, 150, 196}) {
                QTest::addRow("%s, %d bytes of room", kind.name, int(room))
                    << kind.write << QString::fromLatin1(kind.file) << kind.terminator << room;
            }
        }
    }

    void aWriteOnAFullVolumeLeavesEveryFileAsItWas()
    {
        QFETCH(Write, write);
        QFETCH(QString, file);
        QFETCH(bool, terminator);
        QFETCH(qsizetype, room);
        const FullVolume volume;
        if (!volume.mounted())
            QSKIP(qPrintable(volume.why()));
        const QString dir = volume.path();
        const qsizetype size = 2 * PageBytes - room;
        writeProjectFiles(dir, QStringLiteral("Work"), {QStringLiteral("-----")});
        if (file != u"proj.dat") {
            const bool isList = file == u"Work.txt";
            const QByteArray bytes = utf16File(linesOfFileSize(size, isList, terminator));
            writeBytes(dir + u'/' + file, terminator ? bytes + QByteArray(2, '\0') : bytes);
        }
        writeBytes(dir + QStringLiteral("/proj.dat"), projectTableOf({QStringLiteral("Work")}));
        QVERIFY(file == u"proj.dat" || QFileInfo(dir + u'/' + file).size() == size);

        Store store(dir);
        QCOMPARE(getProjectData(store, nullptr), 1);
        QVERIFY(volume.fill());
        const FolderFiles before = folderFiles(dir);
        QVERIFY2(!carryOut(write, store), "told done on a full volume");
        const FolderFiles after = folderFiles(dir);
        QVERIFY2(after == before, qPrintable(changedNames(before, after).join(u", ")));

        // With room again the same write goes through: it was the full volume that stopped it.
        volume.empty();
        QVERIFY(carryOut(write, store));
        QVERIFY(readBytes(dir + u'/' + file) != before.value(file));
    }
};

ZORVANE_TEST_MAIN_GUILESS(FullVolumeTest)
#include "tst_fullvolume.moc"
