/*
 * Checks how a project name is cut to fit the record's fixed array of 40 units and how it is read
 * back. A stored name has at most 39 units, which leaves a zero at the end, yet reading must also
 * cope with an array that has none.
 */
#include "core/projectrecord.h"

#include "support/testmain.h"

class TestProjectRecord : public QObject {
    Q_OBJECT

private slots:
    void namesAreCutTo39UnitsNeverInsideASurrogatePair_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        const QString x38(38, QLatin1Char('x'));
        QTest::newRow("short name") << QStringLiteral("Home") << QStringLiteral("Home");
        QTest::newRow("exactly 39") << x38 + QLatin1Char('y') << x38 + QLatin1Char('y');
        QTest::newRow("45 units") << x38 + QStringLiteral("yzzzzzz") << x38 + QLatin1Char('y');
        // 38 units and a pair make 40. A cut at 39 would keep half the pair, so the name ends at
        // 38.
        QTest::newRow("pair across the cut") << x38 + QStringLiteral("\U0001F600") << x38;
        QTest::newRow("pair before the cut") << x38.left(37) + QStringLiteral("\U0001F600z")
                                             << x38.left(37) + QStringLiteral("\U0001F600");
    }

    void namesAreCutTo39UnitsNeverInsideASurrogatePair()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QCOMPARE(cutProjectName(name), stored);
        ProjectRecord record;
        // Old content in every unit shows that setName clears the rest of the array behind a
        // shorter name.
        record.name.fill(u'g');
        record.setName(name);
        QCOMPARE(record.nameString(), stored);
        for (qsizetype i = stored.size(); i < ProjectNameUnits; ++i)
            QCOMPARE(int(record.name[size_t(i)]), 0);
    }

    void nameWithoutTerminatorGivesAll40Units()
    {
        ProjectRecord record;
        record.name.fill(u'A');
        QCOMPARE(record.nameString(), QString(40, QLatin1Char('A')));
        QVERIFY(!record.isDeleted());
        // A zero in the first unit is what marks a record as deleted, and its name then reads as
        // empty.
        record.name[0] = 0;
        QVERIFY(record.isDeleted());
        QCOMPARE(record.nameString(), QString());
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestProjectRecord)
#include "tst_projectrecord.moc"
