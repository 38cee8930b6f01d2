/*
 * Runs small text examples through the merging of list lines, histories and project count tables,
 * and compares the results as text again. linesOf and recordsOf turn compact strings into inputs,
 * and joined and textOf turn results back, so a data row shows the expected outcome directly. The
 * three-way tests pass a common base with two changed sides. The copy tests have no base, so a
 * list of completed lines or a predicate has to tell a removed entry from a new one. Lines are
 * passed as views, so the strings they are cut from must live until the result has been compared.
 */
#include "store/linemerge.h"
#include "store/store.h"
#include "store/tablemerge.h"

#include "support/testmain.h"

#include <QTest>

namespace {

// Lines written "a|b|c" ("" is no line at all), as a list file's text splits them.
std::vector<QStringView> linesOf(const QString &text)
{
    // These views point into the caller's text; pass a named string, not a temporary, if the lines
    // are used after the statement.
    std::vector<QStringView> lines;
    // Tokenizing an empty string would yield one empty line, while the rows need "" to mean a file
    // without lines. Elsewhere empty parts are kept, so "a||b" gives three lines.
    if (text.isEmpty())
        return lines;
    for (const QStringView line : QStringView(text).tokenize(u'|'))
        lines.push_back(line);
    return lines;
}

// Reverses linesOf, with one ambiguity: no lines and a single empty line both come out as "".
QString joined(const QList<QStringView> &lines)
{
    QStringList out;
    for (const QStringView line : lines)
        out.append(line.toString());
    return out.join(u'|');
}

// Records written "Name:open/total/today/line/passes" and separated by commas.
std::vector<ProjectRecord> recordsOf(const QString &text)
{
    std::vector<ProjectRecord> records;
    // Skipping empty parts makes "" an empty table instead of one nameless record.
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList nameAndCounts = part.split(u':');
        const QStringList counts = nameAndCounts.value(1).split(u'/');
        // value() gives an empty string for a missing part and toInt() turns that into 0, so a
        // shortened "Alpha:1" would read as 1/0/0/0/0. A typing slip in a row therefore shows up
        // as a zero, not as an error.
        ProjectRecord record;
        record.setName(nameAndCounts.value(0));
        record.openCount = counts.value(0).toInt();
        record.completedTotal = counts.value(1).toInt();
        record.completedToday = counts.value(2).toInt();
        record.currentLine = counts.value(3).toInt();
        record.backlogPasses = counts.value(4).toInt();
        records.push_back(record);
    }
    return records;
}

// Writes the form recordsOf reads and keeps the order of the records, so a comparison also checks
// where a merge places added projects.
QString textOf(const std::vector<ProjectRecord> &records)
{
    QStringList out;
    for (const ProjectRecord &r : records)
        out.append(QStringLiteral("%1:%2/%3/%4/%5/%6")
                       .arg(r.nameString())
                       .arg(r.openCount)
                       .arg(r.completedTotal)
                       .arg(r.completedToday)
                       .arg(r.currentLine)
                       .arg(r.backlogPasses));
    return out.join(u',');
}

}  // namespace

// Qt Test calls the private slots itself. A slot ending in _data fills a table, and the slot of
// the same name then runs once for each row, so the two names and the column names must stay in
// step.
class TestMerge : public QObject {
    Q_OBJECT

private slots:
    void threeWayList_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<QString>("keptTwice");
        // The base shared by most rows: two lines above the marker line and one below it.
        const QString b = QStringLiteral("a|b|-----|c");
        QTest::newRow("added here") << b << "a|b|-----|c|d" << b << "a|b|-----|c|d"
                                    << "";
        QTest::newRow("added there") << b << b << "a|b|-----|c|e"
                                     << "a|b|-----|c|e"
                                     << "";
        // Both additions fall into the same gap after c, so the order has to be fixed: d from ours
        // comes before e from theirs.
        QTest::newRow("added on both: ours, then theirs") << b << "a|b|-----|c|d"
                                                          << "a|b|-----|c|e"
                                                          << "a|b|-----|c|d|e"
                                                          << "";
        QTest::newRow("added alike on both: once") << b << "a|b|-----|c|d"
                                                   << "a|b|-----|c|d"
                                                   << "a|b|-----|c|d"
                                                   << "";
        QTest::newRow("done here, added there") << b << "a|-----|c"
                                                << "a|b|-----|c|e"
                                                << "a|-----|c|e"
                                                << "";
        QTest::newRow("done there, added here") << b << "a|b|-----|c|d"
                                                << "a|-----|c"
                                                << "a|-----|c|d"
                                                << "";
        // Moving b counts as a change at the end of ours, the same gap where theirs adds e. The
        // moved line comes first and b does not reappear at its old place.
        QTest::newRow("moved to the end here, added there") << b << "a|-----|c|b"
                                                            << "a|b|-----|c|e"
                                                            << "a|-----|c|b|e"
                                                            << "";
        // A ± in front of a line does not count as an edit of it. Ours merely marked b, so the
        // removal in theirs wins and b is not kept as a conflict.
        QTest::newRow("archived there, review marks here") << b << "±a|±b|-----|c"
                                                           << "±a|-----|c"
                                                           << "±a|-----|c"
                                                           << "";
        QTest::newRow("review marks there, untouched here") << b << b << "±a|±b|-----|c"
                                                            << "±a|±b|-----|c"
                                                            << "";
        QTest::newRow("review mark here, done there") << b << "±a|b|-----|c"
                                                      << "b|-----|c"
                                                      << "b|-----|c"
                                                      << "";
        // Neither version of b may be lost: b1 from ours stays in place and b2 follows it with a ±
        // in front. keptTwice reports the second line without the mark.
        QTest::newRow("one line changed differently on both") << b << "a|b1|-----|c"
                                                              << "a|b2|-----|c"
                                                              << "a|b1|±b2|-----|c"
                                                              << "b2";
        // The marker moves past c in ours, while e was added after c in theirs; e must land below
        // the moved marker.
        QTest::newRow("marker moved here, item added there") << b << "a|b|c|-----"
                                                             << "a|b|-----|c|e"
                                                             << "a|b|c|-----|e"
                                                             << "";
        QTest::newRow("marker moved on both: one marker") << b << "a|b|c|-----"
                                                          << "a|b|c|-----|e"
                                                          << "a|b|c|-----|e"
                                                          << "";
        QTest::newRow("empty lists") << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "";
        // With an empty base both sides add everything, the marker included. It must still come
        // out once, with x and y below it.
        QTest::newRow("no file at the base, a list in it now") << ""
                                                               << "-----|x"
                                                               << "-----|y"
                                                               << "-----|x|y"
                                                               << "";
        QTest::newRow("everything done there, added here") << "a|b|-----"
                                                           << "a|b|-----|c"
                                                           << "-----"
                                                           << "-----|c"
                                                           << "";
        // Equal lines are counted, not treated as a set: the base has x twice, ours removed one,
        // so exactly one x remains.
        QTest::newRow("one of two equal lines done here") << "x|x|-----"
                                                          << "x|-----"
                                                          << "x|x|-----|y"
                                                          << "x|-----|y"
                                                          << "";
        // The long lines differ in their last character alone, so a comparison that stops early
        // would miss the change made in theirs.
        const QString longLine(5000, u'L');
        QTest::newRow("long lines") << "a|" + longLine + "|-----"
                                    << "a|" + longLine + "|-----|n"
                                    << "a|" + longLine + "M|-----"
                                    << "a|" + longLine + "M|-----|n"
                                    << "";
    }
    void threeWayList()
    {
        QFETCH(QString, base);
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        const LineMerge merged = mergeListLines(linesOf(base), linesOf(ours), linesOf(theirs));
        // QTEST compares with the current row's column of that name.
        QTEST(joined(merged.lines), "merged");
        QTEST(merged.keptTwice.join(u'|'), "keptTwice");
    }

    // Far apart changes in a long list, and a change too large for the quick
    // walk (a list rewritten there): each side's lines are there once.
    void threeWayLongList()
    {
        QStringList base;
        for (int i = 0; i < 3000; ++i)
            base.append(QStringLiteral("item %1").arg(i));
        QStringList ours = base, theirs = base;
        // Replaces ten lines, 0, 300 and so on up to 2700, which leaves the length of ours
        // unchanged.
        for (int i = 0; i < 3000; i += 300)
            ours[i] = QStringLiteral("ours %1").arg(i);
        // A solid block of 100 replaced lines; it touches neither the lines replaced above nor
        // those removed from theirs.
        for (int i = 1510; i < 1610; ++i)
            ours[i] = QStringLiteral("block %1").arg(i);
        // Each removal shifts the later items up by one, so the index is corrected by the number
        // already removed: item 450 is at 449 once item 150 is gone.
        for (int i = 150; i < 3000; i += 300)
            theirs.removeAt(i - (i - 150) / 300);
        for (int i = 1000; i < 1200; ++i)
            theirs.append(QStringLiteral("theirs %1").arg(i));
        // Named strings, because the views from linesOf must outlive the merge and the joining of
        // its result.
        const QString b = base.join(u'|'), o = ours.join(u'|'), t = theirs.join(u'|');
        const LineMerge merged = mergeListLines(linesOf(b), linesOf(o), linesOf(t));
        const QString m = joined(merged.lines);
        const QStringList lines = m.split(u'|');
        // Ours replaces lines one for one, theirs removes 10 and appends 200, which makes 3190. A
        // line doubled or lost anywhere changes this sum.
        QCOMPARE(lines.size(), 3000 - 10 + 200);
        QVERIFY(lines.contains(QStringLiteral("ours 300")));
        QVERIFY(!lines.contains(QStringLiteral("item 150")));
        QVERIFY(lines.contains(QStringLiteral("theirs 1199")));
        QVERIFY(lines.contains(QStringLiteral("block 1550")));
        QVERIFY(!lines.contains(QStringLiteral("item 1550")));
        // The two sides never change the same line, so nothing may be reported as kept twice.
        QVERIFY(merged.keptTwice.isEmpty());
    }

    void conflictCopy_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QStringList>("completed");
        QTest::addColumn<QString>("merged");
        // Without a base, a line found on one side alone counts as added: x comes in between a and
        // the marker, and d stays.
        QTest::newRow("the copy's lines go in at their place")
            << "a|-----|c|d"
            << "a|x|-----|c" << QStringList() << "a|x|-----|c|d";
        // b is on both sides at different places; the file's place wins and the copy does not add
        // it again.
        QTest::newRow("moved in the file: once") << "a|-----|c|b"
                                                 << "a|b|-----|c" << QStringList() << "a|-----|c|b";
        // Both b and e are missing from the copy, but just b is listed as completed, so b goes and
        // e stays.
        QTest::newRow("completed in the copy, the history tells")
            << "a|b|-----|c|e"
            << "a|-----|c" << QStringList {"b"} << "a|-----|c|e";
        QTest::newRow("completed in the file, the history tells")
            << "a|-----|c"
            << "a|b|-----|c|e" << QStringList {"b"} << "a|-----|c|e";
        // The same lists as a completion in the file, but nothing records b as done, so it is
        // restored rather than lost.
        QTest::newRow("no history line: kept") << "a|-----|c"
                                               << "a|b|-----|c" << QStringList() << "a|b|-----|c";
        QTest::newRow("the file vanished") << ""
                                           << "a|-----" << QStringList() << "a|-----";
    }
    void conflictCopy()
    {
        QFETCH(QString, file);
        QFETCH(QString, copy);
        QFETCH(QStringList, completed);
        const LineMerge merged = mergeListCopy(linesOf(file), linesOf(copy),
                                               QSet<QString>(completed.begin(), completed.end()));
        QTEST(joined(merged.lines), "merged");
    }

    void unionOfHistories_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("merged");
        // The shared line appears once, and the copy's 11:00 line is sorted between the file's
        // 10:00 and 12:00 lines instead of being appended.
        QTest::newRow("in time order") << "01.03,10:00 - x a|01.03,12:00 - x c"
                                       << "01.03,10:00 - x a|01.03,11:00 - x b"
                                       << "01.03,10:00 - x a|01.03,11:00 - x b|01.03,12:00 - x c";
        QTest::newRow("archive lines: the copy's after the file's") << "a|b"
                                                                    << "a|c"
                                                                    << "a|b|c";
        // The count of a repeated line is the larger of the two sides, here max(1, 2) = 2, not the
        // sum of 3 and not 1.
        QTest::newRow("each line as often as one side holds it")
            << "01.03,10:00 - x a"
            << "01.03,10:00 - x a|01.03,10:00 - x a"
            << "01.03,10:00 - x a|01.03,10:00 - x a";
        QTest::newRow("the same lines") << "a|b"
                                        << "a|b"
                                        << "a|b";
        QTest::newRow("an empty file") << ""
                                       << "a"
                                       << "a";
    }
    void unionOfHistories()
    {
        QFETCH(QString, file);
        QFETCH(QString, copy);
        QTEST(joined(unionOfLines(linesOf(file), linesOf(copy)).lines), "merged");
    }

    void splitText()
    {
        // Mixes both line endings behind a byte order mark. The text holds a, b, c and one empty
        // line; the last line break ends that line and does not open a fifth.
        const SplitText split = splitListText(QStringLiteral("\uFEFFa\r\nb\nc\r\n\r\n"));
        QCOMPARE(split.lines.size(), size_t(4));
        QCOMPARE(split.lines[1], u"b");
        QCOMPARE(split.lines[3], u"");
        QVERIFY(splitListText(QString(QChar(0xFEFF))).lines.empty());
        // A NUL after the last line break must not count as a line of its own.
        QCOMPARE(splitListText(QStringLiteral("\uFEFFa\r\n") + QChar(0)).lines.size(), size_t(1));
    }

    void table_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<bool>("oursReset");
        QTest::addColumn<QString>("merged");
        const QString home = QStringLiteral("Home:4/10/2/0/0");
        QTest::newRow("a project added on each side")
            << home << home + ",Alpha:1/0/0/0/0" << home + ",Beta:2/0/0/0/0" << false
            << home + ",Alpha:1/0/0/0/0,Beta:2/0/0/0/0";
        QTest::newRow("deleted there, untouched here")
            << home + ",Alpha:1/0/0/0/0" << home + ",Alpha:1/0/0/0/0" << home << false << home;
        QTest::newRow("deleted here, untouched there")
            << home + ",Alpha:1/0/0/0/0" << home << home + ",Alpha:1/0/0/0/0" << false << home;
        // A deletion yields to a change on the other side: Alpha's open count went from 1 to 2
        // here, so the project survives.
        QTest::newRow("deleted there, counted on here")
            << home + ",Alpha:1/0/0/0/0" << home + ",Alpha:2/0/0/0/0" << home << false
            << home + ",Alpha:2/0/0/0/0";
        // Ours no longer has the record, so the reading position 3/1 comes from the base, while
        // the counts come from theirs.
        QTest::newRow("deleted here, counted on there")
            << home + ",Alpha:1/0/0/3/1" << home << home + ",Alpha:3/0/0/0/0" << false
            << home + ",Alpha:3/0/0/3/1";
        // Each side's difference from the base is added: open 4 - 1 + 2 = 5, total 10 + 1 + 0 =
        // 11, today 2 + 1 + 0 = 3.
        QTest::newRow("counted on both sides") << home << "Home:3/11/3/0/0"
                                               << "Home:6/10/2/0/0" << false << "Home:5/11/3/0/0";
        QTest::newRow("the reading position is this machine's")
            << home << "Home:4/10/2/7/2"
            << "Home:4/10/2/3/1" << false << "Home:4/10/2/7/2";
        // After a reset, today's count starts from zero, so both values add up whole: 2 + 1 = 3.
        // Theirs shows its reset by falling from 5 to 1. Open and total still go by differences: 4
        // - 2 - 1 = 1 and 10 + 2 + 1 = 13.
        QTest::newRow("a daily reset on both") << "Home:4/10/5/0/0"
                                               << "Home:2/12/2/0/0"
                                               << "Home:3/11/1/0/0" << true << "Home:1/13/3/0/0";
        // Theirs rose from 5 to 6, so it was not reset and its completion belongs to the day
        // before. It counts in the total, 13, but today stays at the 2 from ours.
        QTest::newRow("reset here, counted yesterday there")
            << "Home:4/10/5/0/0"
            << "Home:2/12/2/0/0"
            << "Home:3/11/6/0/0" << true << "Home:1/13/2/0/0";
        QTest::newRow("reset there only") << "Home:4/10/5/0/0"
                                          << "Home:3/11/6/0/0"
                                          << "Home:3/11/1/0/0" << false << "Home:2/12/1/0/0";
        // With 0 in the base, a reset in theirs cannot be seen as a drop, so its 1 is added to the
        // 1 from ours.
        QTest::newRow("nothing counted today before: both days add")
            << "Home:4/10/0/0/0"
            << "Home:3/11/1/0/0"
            << "Home:3/11/1/0/0" << true << "Home:2/12/2/0/0";
        // Names match regardless of case and the spelling of ours stays. With no base to take
        // differences from, each count is the larger one: open is max(1, 3) = 3, not 4.
        QTest::newRow("added on both sides under one name")
            << ""
            << "Alpha:1/0/0/2/0"
            << "ALPHA:3/1/1/0/0" << false << "Alpha:3/1/1/2/0";
    }
    void table()
    {
        QFETCH(QString, base);
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        QFETCH(bool, oursReset);
        QTEST(textOf(mergeTables(recordsOf(base), recordsOf(ours), recordsOf(theirs), oursReset)),
              "merged");
    }

    void tableCopy()
    {
        const auto merged = mergeTableCopy(
            recordsOf("Home:4/10/2/5/0,Alpha:1/0/0/0/0"),
            recordsOf("Home:6/11/1/0/0,Beta:2/0/0/0/0,Gone:1/0/0/0/0"),
            [](const ProjectRecord &record) { return record.nameString() != u"Gone"; });
        QCOMPARE(textOf(merged), QStringLiteral("Home:6/11/2/5/0,Alpha:1/0/0/0/0,Beta:2/0/0/0/0"));
    }
};

// The class is defined in a .cpp file, so its moc output has to be included below, after the
// definition.
ZORVANE_TEST_MAIN_GUILESS(TestMerge)
#include "tst_merge.moc"
