#include "i18n/strings.h"
#include "support/testmain.h"
#include "ui/kit/display.h"
#include "ui/kit/rowview.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

Q_DECLARE_METATYPE(RowScroll)

namespace {

// A row view as a screen makes one: a page of rows over a list of lines, Up
// and Down moving the selection, Page Down turning the page.
class LinesView : public QWidget, public RowView {
public:
    explicit LinesView(QStringList lines) : RowView(this), lines_(std::move(lines))
    {
        setFocusPolicy(Qt::StrongFocus);
        resize(120, RowHeight * PageRows);
    }

    static constexpr int RowHeight = 20;
    static constexpr int PageRows = 3;

    int shownRowCount() const override
    {
        return std::clamp(int(lines_.size()) - page_ * PageRows, 0, PageRows);
    }
    QRect shownRowRect(int index) const override
    {
        return QRect(0, index * RowHeight, width(), RowHeight);
    }
    RowInfo shownRowInfo(int index) const override
    {
        QString text = lines_.value(page_ * PageRows + index);
        RowInfo info;
        info.done = text.startsWith(u'^');
        info.review = text.startsWith(u'\u00B1');
        info.marker = text == QStringLiteral("-----");
        if (info.done || info.review)
            text.remove(0, 1);
        info.text = text;
        return info;
    }
    int shownSelection() const override { return selection_; }
    int shownPage() const override { return page_; }
    int shownLastPage() const override { return std::max(0, int(lines_.size()) - 1) / PageRows; }
    bool shownRowCut(int index) const override
    {
        return textIsCut(shownRowInfo(index).text, font(), width());
    }

    void setLine(int line, const QString &text)
    {
        lines_[line] = text;
        rowsUpdated();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Down)
            selection_ = std::min(selection_ + 1, shownRowCount() - 1);
        else if (event->key() == Qt::Key_Up)
            selection_ = std::max(selection_ - 1, 0);
        else if (event->key() == Qt::Key_PageDown)
            page_ = std::min(page_ + 1, shownLastPage()), selection_ = 0;
        rowsUpdated();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int index = 0; index < shownRowCount(); ++index)
            painter.drawText(shownRowRect(index), Qt::AlignLeft | Qt::AlignVCenter,
                             fittedText(shownRowInfo(index).text, font(), width()));
    }

private:
    QStringList lines_;
    int selection_ = 0;
    int page_ = 0;
};

// A row screen as small as one can be: it gives the rows' number, height,
// texts and painting; RowView holds the selection and the scrolling, and the
// keys are its moves.
class HeldView : public QWidget, public RowView {
public:
    HeldView(int rows, RowScroll scroll) : RowView(this)
    {
        setFocusPolicy(Qt::StrongFocus);
        setRowScroll(scroll);
        setRowTotal(rows);
        resize(100, 70);  // three whole rows and half a fourth
    }

protected:
    int rowPitch() const override { return 20; }
    RowInfo heldRowInfo(int row) const override { return {.text = QString::number(row)}; }
    void paintHeldRow(QPainter &painter, int, const QRect &rect, bool selected) const override
    {
        painter.fillRect(rect, selected ? Qt::black : Qt::white);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (const std::optional<RowMove> move = rowMoveOf(event))
            selectHeldRow(rowAfter(*move));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintHeldRows(painter);
    }
};

// A held row view with a row menu: where it would open, as the screens' views
// open theirs.
class MenuView : public HeldView {
public:
    MenuView() : HeldView(2, RowScroll::Pixels) { }
    std::optional<QPoint> menuAt;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override { menuAt = contextMenuPoint(event); }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (isRowMenuKey(event))
            menuAt = keyboardMenuPoint();
        else
            HeldView::keyPressEvent(event);
    }
};

const QString longLine = QStringLiteral("a line far too long for the narrow row view to hold");

}  // namespace

class TestRowView : public QObject {
    Q_OBJECT

private slots:
    void init() { setInterfaceLanguage(0, QString()); }

    // The keys' moves from a selection, and how far they scroll the rows: a
    // list with a scroll bar by pixels, one without by whole rows.
    void heldRowsMoveAndScroll_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<RowScroll>("scroll");
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("scrolledPixels");

        const auto pixels = RowScroll::Pixels;
        const auto whole = RowScroll::WholeRows;
        using Keys = QList<int>;
        QTest::newRow("down from none") << 10 << pixels << -1 << Keys {Qt::Key_Down} << 0 << 0;
        QTest::newRow("up from none") << 10 << pixels << -1 << Keys {Qt::Key_Up} << 0 << 0;
        QTest::newRow("up at the top") << 10 << pixels << 0 << Keys {Qt::Key_Up} << 0 << 0;
        QTest::newRow("down into the cut row")
            << 10 << pixels << 2 << Keys {Qt::Key_Down} << 3 << 10;
        QTest::newRow("down into the cut row, whole rows")
            << 10 << whole << 2 << Keys {Qt::Key_Down} << 3 << 20;
        QTest::newRow("page down") << 10 << pixels << 1 << Keys {Qt::Key_PageDown} << 4 << 30;
        QTest::newRow("page down from none")
            << 10 << pixels << -1 << Keys {Qt::Key_PageDown} << 3 << 10;
        QTest::newRow("page down stops at the end")
            << 10 << pixels << 8 << Keys {Qt::Key_PageDown} << 9 << 130;
        QTest::newRow("end, then page up")
            << 10 << whole << 0 << Keys {Qt::Key_End, Qt::Key_PageUp} << 6 << 120;
        QTest::newRow("end, then home")
            << 10 << pixels << 0 << Keys {Qt::Key_End, Qt::Key_Home} << 0 << 0;
        QTest::newRow("down at the end") << 10 << pixels << 9 << Keys {Qt::Key_Down} << 9 << 130;
        QTest::newRow("an empty list")
            << 0 << pixels << -1 << Keys {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown} << -1 << 0;
    }
    void heldRowsMoveAndScroll()
    {
        QFETCH(int, rows);
        QFETCH(RowScroll, scroll);
        QFETCH(int, from);
        QFETCH(QList<int>, keys);
        QFETCH(int, selected);
        QFETCH(int, scrolledPixels);
        HeldView view(rows, scroll);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentRow(from);
        for (const int key : keys)
            QTest::keyClick(&view, Qt::Key(key));
        QCOMPARE(view.currentRow(), selected);
        QCOMPARE(view.rowScrollPixels(), scrolledPixels);
        if (selected >= 0) {
            const QRect row = view.heldRowRect(selected);
            QVERIFY2(view.rect().contains(row), "the selected row is wholly in view");
            // Painted where it lies, and only there.
            const QImage shown = view.grab().toImage();
            QCOMPARE(shown.pixelColor(row.center()), QColor(Qt::black));
            QCOMPARE(view.heldRowAt(row.center()), selected);
            const QPoint below = row.bottomLeft() + QPoint(0, 1);
            if (view.rect().contains(below))
                QCOMPARE(shown.pixelColor(below), QColor(Qt::white));
        }
    }

    // The keyboard opens the row menu at the foot of the selected row (near the
    // top without one); the mouse at the mouse, once the row under it is
    // selected, or none when no row is there.
    void rowMenuOpensAtItsRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("from");
        QTest::addColumn<QPoint>("mouse");
        QTest::addColumn<int>("selected");

        QTest::newRow("Shift+F10") << "Shift+F10" << 1 << QPoint() << 1;
        QTest::newRow("Shift+F10 without a selection") << "Shift+F10" << -1 << QPoint() << -1;
        QTest::newRow("Menu key") << "Menu" << 0 << QPoint() << 0;
        QTest::newRow("secondary click on a row") << "click" << 0 << QPoint(50, 30) << 1;
        QTest::newRow("secondary click below the rows") << "click" << 1 << QPoint(50, 60) << -1;
    }
    void rowMenuOpensAtItsRow()
    {
        QFETCH(QString, how);
        QFETCH(int, from);
        QFETCH(QPoint, mouse);
        QFETCH(int, selected);
        MenuView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentRow(from);
        QPoint expected;
        if (how == QLatin1String("click")) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, mouse, view.mapToGlobal(mouse));
            QApplication::sendEvent(&view, &event);
            expected = view.mapToGlobal(mouse);
        } else {
            if (how == QLatin1String("Menu")) {
                // The platform turns the Menu key into this event.
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                        view.mapToGlobal(QPoint(1, 1)));
                QApplication::sendEvent(&view, &event);
            } else {
                QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
            }
            const int foot =
                from >= 0 ? view.heldRowRect(from).bottom() + 1 - ScaleY(2) : ScaleY(20);
            expected = view.mapToGlobal(QPoint(ScaleX(20), foot));
        }
        QVERIFY(view.menuAt.has_value());
        QCOMPARE(*view.menuAt, expected);
        QCOMPARE(view.currentRow(), selected);
        // F10 alone is no menu key.
        view.menuAt.reset();
        QTest::keyClick(&view, Qt::Key_F10);
        QVERIFY(!view.menuAt.has_value());
    }

    // A screen reader reads held rows as the rows in view, and the page they make.
    void heldRowsReadInView()
    {
        HeldView view(8, RowScroll::WholeRows);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.hasFocus());
        view.selectHeldRow(0);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
        QCOMPARE(list->childCount(), 3);
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("page 1 of 3"));
        // End scrolls the last row in at the bottom: the rows in view are the
        // last three, the second page's.
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(list->childCount(), 3);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("5"));
        QVERIFY(list->child(2)->state().selected);
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("page 2 of 3"));
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("5"));
        QVERIFY(list->child(1)->state().selected);
        QVERIFY(!list->child(2)->state().selected);
    }

    // The list, its items with their names without marks, their states and
    // descriptions, and the page as the list's description.
    void listOfRows()
    {
        LinesView view({QStringLiteral("^bread"), QStringLiteral("\u00B1milk"),
                        QStringLiteral("-----"), QStringLiteral("eggs")});
        view.setAccessibleName(QStringLiteral("Home"));
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.hasFocus());
        view.rowsUpdated();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Home"));
        QCOMPARE(list->childCount(), 3);
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("page 1 of 2"));
        QAccessibleInterface *first = list->child(0);
        QCOMPARE(first->role(), QAccessible::ListItem);
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("bread"));
        QCOMPARE(first->text(QAccessible::Description), QStringLiteral("done"));
        QVERIFY(first->state().selected);
        QVERIFY(first->state().focused);
        QCOMPARE(list->indexOfChild(first), 0);
        QCOMPARE(first->parent(), list);
        QCOMPARE(list->child(1)->text(QAccessible::Description),
                 QStringLiteral("marked for review"));
        QVERIFY(!list->child(1)->state().selected);
        QCOMPARE(list->child(2)->text(QAccessible::Name), QStringLiteral("marker"));
        QCOMPARE(first->rect(), QRect(view.mapToGlobal(QPoint(0, 0)), QSize(view.width(), 20)));
        QCOMPARE(
            list->childAt(view.mapToGlobal(QPoint(5, 45)).x(), view.mapToGlobal(QPoint(5, 45)).y()),
            list->child(2));

        // In the program's language.
        setInterfaceLanguage(1, QString());
        QCOMPARE(first->text(QAccessible::Description), QStringLiteral("erledigt"));
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("Seite 1 von 2"));
    }

    // Down moves the selected and focused item; a page turn changes the
    // children and the page; a row's new state is read at once. (The events a
    // screen reader hears of these run on the accessibility bus: the offscreen
    // platform has none.)
    void statesFollowMoves()
    {
        LinesView view({QStringLiteral("bread"), QStringLiteral("milk"), QStringLiteral("eggs"),
                        QStringLiteral("tea")});
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.hasFocus());
        view.rowsUpdated();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
        QTest::keyClick(&view, Qt::Key_Down);
        QVERIFY(!list->child(0)->state().selected);
        QVERIFY(list->child(1)->state().selected);
        QVERIFY(list->child(1)->state().focused);
        QCOMPARE(list->focusChild(), list->child(1));

        QTest::keyClick(&view, Qt::Key_PageDown);
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("page 2 of 2"));
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("tea"));
        QVERIFY(!list->child(1));

        view.setLine(3, QStringLiteral("^tea"));
        QCOMPARE(list->child(0)->text(QAccessible::Description), QStringLiteral("done"));
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("tea"));
    }

    // A row that does not fit ends in an ellipsis; its whole text is the
    // tooltip under the mouse and, a moment after the keys selected it, under the row.
    void longRowsShownWhole()
    {
        const QFont font = QApplication::font();
        const QString fitted = RowView::fittedText(longLine, font, 120);
        QVERIFY(fitted.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(font).horizontalAdvance(fitted) <= 120);
        QCOMPARE(RowView::fittedText(QStringLiteral("tea"), font, 120), QStringLiteral("tea"));
        // Wrapped onto the lines a box holds: the last one cut, the ones above whole.
        const int line = QFontMetrics(font).height();
        const QString twoLines = RowView::fittedLines(longLine, font, QSize(120, 2 * line));
        QVERIFY2(twoLines.endsWith(QChar(0x2026)), qPrintable(twoLines));
        QCOMPARE(twoLines.count(QChar::LineSeparator), 1);
        const QString above = twoLines.section(QChar::LineSeparator, 0, 0);
        QVERIFY(longLine.startsWith(above));
        QVERIFY(QFontMetrics(font).horizontalAdvance(above.trimmed()) <= 120);
        QCOMPARE(RowView::fittedLines(longLine, font, QSize(2000, line)), longLine);
        QCOMPARE(RowView::fittedLines(longLine, font, QSize(120, 10 * line)), longLine);

        LinesView view({QStringLiteral("bread"), longLine, QStringLiteral("eggs")});
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.hasFocus());
        view.rowsUpdated();

        QHelpEvent shortRow(QEvent::ToolTip, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&view, &shortRow);
        QVERIFY(!QToolTip::isVisible());

        QHelpEvent longRow(QEvent::ToolTip, QPoint(5, 25), view.mapToGlobal(QPoint(5, 25)));
        QApplication::sendEvent(&view, &longRow);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), longLine);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        QTest::keyClick(&view, Qt::Key_Down);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), longLine);
        QToolTip::hideText();
    }
};

ZORVANE_TEST_MAIN_WIDGETS(TestRowView)
#include "tst_rowview.moc"
