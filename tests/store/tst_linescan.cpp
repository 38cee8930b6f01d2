// The line scan that indexes a list as it is read: many units at a time, in
// blocks, against the same rules applied one unit after the other.

#include "store/linescan.h"
#include "store/listtext.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <vector>

using namespace testsupport;

namespace {

struct Index {
    std::vector<qsizetype> starts;
    std::vector<int> done;
    std::vector<int> markers;
    bool ok = false;
    bool operator==(const Index &other) const
    {
        // An index that does not hold is not used, whatever it found.
        return ok == other.ok &&
            (!ok || (starts == other.starts && done == other.done && markers == other.markers));
    }
};

Index plainly(const char16_t *units, qsizetype size)
{
    Index found;
    LineIndex index {found.starts, found.done, found.markers};
    found.ok = indexLineEndsPlainly(units, size, index);
    return found;
}

constexpr LineScan::Speed Speeds[] = {LineScan::Speed::Fastest, LineScan::Speed::WithoutAvx512,
                                      LineScan::Speed::Sse2Only};

Index scanned(const char16_t *units, qsizetype size, LineScan::Speed speed)
{
    Index found;
    LineIndex index {found.starts, found.done, found.markers};
    found.ok = indexLineEnds(units, size, index, speed);
    return found;
}

// Fed as a file read arrives, `step` units at a time.
Index scannedBy(const char16_t *units, qsizetype size, qsizetype step, LineScan::Speed speed)
{
    Index found;
    LineIndex index {found.starts, found.done, found.markers};
    LineScan scan(units, index, speed);
    for (qsizetype have = std::min(step, size); have < size; have += step)
        scan.take(have);
    found.ok = scan.finish(size);
    return found;
}

char *describe(const Index &index)
{
    QByteArray text = index.ok ? "holds:" : "does not hold:";
    text += " starts " + QByteArray::number(qsizetype(index.starts.size()));
    text += " done";
    for (const int line : index.done)
        text += ' ' + QByteArray::number(line);
    text += " markers";
    for (const int line : index.markers)
        text += ' ' + QByteArray::number(line);
    return qstrdup(text.constData());
}

// The units of a file as the loader takes them (UTF-16LE, a last odd byte left out).
std::vector<char16_t> unitsOf(const QByteArray &bytes)
{
    std::vector<char16_t> units(size_t(bytes.size() / 2));
    for (size_t i = 0; i < units.size(); ++i)
        units[i] =
            char16_t(quint8(bytes[qsizetype(2 * i)]) | quint8(bytes[qsizetype(2 * i + 1)]) << 8);
    return units;
}

// Filler lines around one odd thing at unit `at`, so it falls on every side
// of a step of the scan.
std::vector<char16_t> textWith(qsizetype at, QStringView odd, qsizetype size)
{
    std::vector<char16_t> units;
    units.push_back(0xFEFF);
    while (qsizetype(units.size()) < size) {
        if (qsizetype(units.size()) == at) {
            units.insert(units.end(), odd.utf16(), odd.utf16() + odd.size());
            continue;
        }
        const qsizetype inLine = qsizetype(units.size()) % 23;
        units.push_back(inLine == 21 ? u'\r' : inLine == 22 ? u'\n' : u'a');
    }
    return units;
}

}  // namespace

namespace QTest {
template<> char *toString(const Index &index)
{
    return describe(index);
}
}  // namespace QTest

class LineScanTest : public QObject {
    Q_OBJECT

private slots:
    void fuzzSeedsAgreeAtEveryAlignment_data();
    void fuzzSeedsAgreeAtEveryAlignment();
    void oddUnitsAgreeOnEverySideOfAStep_data();
    void oddUnitsAgreeOnEverySideOfAStep();
    void loaderIndexesWhatItReadsAcrossReads();
};

void LineScanTest::fuzzSeedsAgreeAtEveryAlignment_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QDir seeds(QStringLiteral(ZORVANE_TEST_DATA "/fuzz/listtext"));
    const QStringList names = seeds.entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << readBytes(seeds.filePath(name));
}

// Every seed, put at every alignment and cut at every length near its end and
// near a step of the scan: the fast scan finds what the plain one finds.
void LineScanTest::fuzzSeedsAgreeAtEveryAlignment()
{
    QFETCH(QByteArray, bytes);
    const std::vector<char16_t> units = unitsOf(bytes);
    const qsizetype size = qsizetype(units.size());
    QVERIFY(size > 0);
    for (qsizetype shift = 0; shift < 16; ++shift) {
        std::vector<char16_t> placed(size_t(shift), u'x');
        placed.insert(placed.end(), units.begin(), units.end());
        const char16_t *text = placed.data() + shift;
        std::vector<qsizetype> cuts {size, size - 1, size / 2};
        for (const qsizetype step : {15, 16, 17, 31, 32, 33, 63, 64, 65})
            cuts.push_back(std::min(step, size));
        for (const qsizetype cut : cuts) {
            const Index expected = plainly(text, cut);
            for (const LineScan::Speed speed : Speeds) {
                QCOMPARE(scanned(text, cut, speed), expected);
                QCOMPARE(scannedBy(text, cut, 7, speed), expected);
            }
        }
    }
}

void LineScanTest::oddUnitsAgreeOnEverySideOfAStep_data()
{
    QTest::addColumn<QString>("odd");
    QTest::newRow("lone CR") << QStringLiteral("\r");
    QTest::newRow("lone LF") << QStringLiteral("\n");
    QTest::newRow("U+0000") << QString(QChar(0));
    QTest::newRow("U+0000 before LF") << QString(QChar(0)) + QStringLiteral("\n");
    QTest::newRow("CR U+0000 LF") << QStringLiteral("\r") + QChar(0) + QStringLiteral("\n");
    QTest::newRow("LF CR") << QStringLiteral("\n\r");
    QTest::newRow("marker") << QStringLiteral("\r\n-----\r\n");
    QTest::newRow("six hyphens") << QStringLiteral("\r\n------\r\n");
    QTest::newRow("done line") << QStringLiteral("\r\n^done\r\n");
    QTest::newRow("empty lines") << QStringLiteral("\r\n\r\n\r\n");
    QTest::newRow("byte-order mark")
        << QStringLiteral("\r\n") + QChar(0xFEFF) + QStringLiteral("-----\r\n");
}

void LineScanTest::oddUnitsAgreeOnEverySideOfAStep()
{
    QFETCH(QString, odd);
    for (qsizetype at = 1; at < 200; ++at) {
        for (const qsizetype size : {at + 1, at + 40, qsizetype(1100), qsizetype(2100)}) {
            const std::vector<char16_t> units = textWith(at, odd, size);
            const qsizetype n = qsizetype(units.size());
            const Index expected = plainly(units.data(), n);
            for (const LineScan::Speed speed : Speeds) {
                QCOMPARE(scanned(units.data(), n, speed), expected);
                QCOMPARE(scannedBy(units.data(), n, 64, speed), expected);
            }
        }
    }
    // At the edges of the scan's blocks of units, far into a long text.
    for (const qsizetype at : {1023, 1024, 1025, 2047, 2048, 4095, 4096}) {
        const std::vector<char16_t> units = textWith(at, odd, 5000);
        const qsizetype n = qsizetype(units.size());
        const Index expected = plainly(units.data(), n);
        for (const LineScan::Speed speed : Speeds) {
            QCOMPARE(scanned(units.data(), n, speed), expected);
            QCOMPARE(scannedBy(units.data(), n, 1000, speed), expected);
        }
    }
}

// A list file far longer than one read, with a marker, a done line and a
// damaged line end right at the places where one read of the file ends: the
// list is indexed as read, and the index is the one the plain walk gives.
void LineScanTest::loaderIndexesWhatItReadsAcrossReads()
{
    for (const bool damaged : {false, true}) {
        DataDirFixture data;
        Store &store = data.store;
        ProjectRecord record;
        record.setName(u"Long");
        store.table.projects = std::vector<ProjectRecord> {record};
        store.table.projectCount = 1;
        // Reads end at unit 1 + k * ListReadUnits (the byte-order mark is
        // read first). A marker, a done line and, damaged, a lone LF
        // straddle the ends of the first three reads.
        const QString odd[] = {QStringLiteral("-----\r\n"), QStringLiteral("^done\r\n"),
                               damaged ? QStringLiteral("lo\nne\r\n") : QStringLiteral("fine\r\n")};
        QString text(QChar(0xFEFF));
        for (int i = 0, read = 1; read <= 3; ++i) {
            const qsizetype end = 1 + read * ListReadUnits;
            const QString line = QStringLiteral("item %1 of the long list\r\n").arg(i);
            if (text.size() + line.size() + 40 < end) {
                text += line;
                continue;
            }
            // Filler up to three units before the end, then the odd line.
            text += QString(end - 3 - 2 - text.size(), u'x') + QStringLiteral("\r\n");
            text += odd[read - 1];
            ++read;
        }
        text += QStringLiteral("the last item\r\n");
        QFile file(data.path(QStringLiteral("Long.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        file.close();

        QVERIFY(getListData(store, 0, ListKindList) > 0);
        const std::vector<qsizetype> loaded = store.list.lineStarts;
        const std::vector<int> done = store.list.doneLines;
        const std::vector<int> markers = store.list.hyphenLines;
        const QStringView held = store.list.listText.units->view();
        Index expected = plainly(held.utf16(), held.size());
        QVERIFY(expected.ok);
        QCOMPARE(loaded, expected.starts);
        QCOMPARE(done, expected.done);
        QCOMPARE(markers, expected.markers);
        QCOMPARE(store.list.markerLine, expected.markers.front());
    }
}

ZORVANE_TEST_MAIN_GUILESS(LineScanTest)
#include "tst_linescan.moc"
