/*
 * Checks that cutToUnits shortens text to a number of UTF-16 units without leaving the first half
 * of a surrogate pair at the cut. A character outside the basic plane takes two units, so the
 * result can be one unit shorter than the limit.
 */
#include "core/textcut.h"

#include "support/testmain.h"

class TestTextCut : public QObject {
    Q_OBJECT

private slots:
    void textIsCutNeverInsideASurrogatePair_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("cut");
        const QString pair = QStringLiteral("\U0001F600");
        const QChar firstHalf = pair.at(0);
        QTest::newRow("shorter: whole") << QStringLiteral("abc") << 5 << QStringLiteral("abc");
        QTest::newRow("exactly the units: whole")
            << QStringLiteral("abcde") << 5 << QStringLiteral("abcde");
        QTest::newRow("longer: cut") << QStringLiteral("abcdefg") << 5 << QStringLiteral("abcde");
        // 4 units, a pair and a letter make 7. The fifth unit is the first half of the pair, so
        // only 4 are kept.
        QTest::newRow("pair across the cut: cut before it")
            << QStringLiteral("abcd") + pair + u'z' << 5 << QStringLiteral("abcd");
        // 3 units and the pair fill the 5 exactly, so only the letter goes.
        QTest::newRow("pair just before the cut: kept")
            << QStringLiteral("abc") + pair + u'z' << 5 << QStringLiteral("abc") + pair;
        QTest::newRow("pair ending the text at the units: kept")
            << QStringLiteral("abc") + pair << 5 << QStringLiteral("abc") + pair;
        // An edit field with a limit of 5 keeps "abcd" and the first half of a pair typed last.
        QTest::newRow("first half of a pair at the units: dropped")
            << QStringLiteral("abcd") + firstHalf << 5 << QStringLiteral("abcd");
        // Only the unit right at the limit is looked at: this text has 3 units, and its lone half
        // stays.
        QTest::newRow("lone first half before the units: kept")
            << QStringLiteral("ab") + firstHalf << 5 << QStringLiteral("ab") + firstHalf;
        QTest::newRow("empty") << QString() << 5 << QString();
        QTest::newRow("no units") << QStringLiteral("abc") << 0 << QString();
        // One unit cannot hold a pair, so nothing is left.
        QTest::newRow("one unit, a pair") << pair << 1 << QString();
    }

    void textIsCutNeverInsideASurrogatePair()
    {
        QFETCH(QString, text);
        QFETCH(int, units);
        QFETCH(QString, cut);
        QCOMPARE(cutToUnits(text, units), cut);
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestTextCut)
#include "tst_textcut.moc"
