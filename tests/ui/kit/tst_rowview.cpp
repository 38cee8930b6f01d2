#include "i18n/strings.h"
#include "support/testmain.h"
#include "ui/kit/rowview.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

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

const QString longLine = QStringLiteral("a line far too long for the narrow row view to hold");

}  // namespace

class TestRowView : public QObject {
    Q_OBJECT

private slots:
    void init() { setInterfaceLanguage(0, QString()); }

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
