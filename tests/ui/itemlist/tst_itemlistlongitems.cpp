#include "itemlistfixture.h"

#include "i18n/accessibletexts.h"
#include "support/testmain.h"
#include "ui/itemlist/itemmenu.h"
#include "ui/kit/fonts.h"
#include "ui/kit/messagebox.h"
#include "ui/kit/mnemonics.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

namespace {

const QString LongItem =
    QStringLiteral("ring the council about the broken street lamp on the corner before Friday");

}  // namespace

// An item too long for its row: cut with an ellipsis, whole in its tooltip,
// in the tooltip that follows the keys, and in the item menu's Show Whole Text.
class ItemListLongItemsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        QToolTip::hideText();
        messageLog().clear();
    }

    void longItemEndsInAnEllipsis()
    {
        ItemListFixture fixture({QStringLiteral("tea"), LongItem, QStringLiteral("-----")});
        QVERIFY(fixture.open());
        ItemRows *rows = fixture.rows();
        QVERIFY(rows->shownRowCut(1));
        QVERIFY(!rows->shownRowCut(0));
        // The ellipsis is painted: its three dots sit on the baseline, so over
        // the last ink of the row, where letters would stand, the upper half
        // of the text is bare.
        const QImage image = rows->grab().toImage();
        const QRect row = rows->rowRect(1);
        const QRgb bare = image.pixel(row.left() + 1, row.top() + 1);
        int inkEnd = -1;
        for (int x = row.right(); x >= row.left() && inkEnd < 0; --x) {
            for (int y = row.top() + 2; y < row.bottom() - 2; ++y) {
                if (image.pixel(x, y) != bare) {
                    inkEnd = x;
                    break;
                }
            }
        }
        QVERIFY(inkEnd > 0);
        const QFontMetrics metrics(fonts().itemFont);
        const int dotsWidth = metrics.horizontalAdvance(QChar(0x2026)) / 2;
        const int textTop = row.top() + (row.height() - metrics.height()) / 2;
        for (int x = inkEnd - dotsWidth; x <= inkEnd; ++x) {
            for (int y = textTop; y < textTop + metrics.ascent() / 2; ++y)
                QVERIFY2(image.pixel(x, y) == bare,
                         qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
        // A screen reader hears the whole text.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rows);
        QCOMPARE(list->child(1)->text(QAccessible::Name), LongItem);
    }

    void wholeTextAsTooltip()
    {
        ItemListFixture fixture({QStringLiteral("tea"), LongItem, QStringLiteral("-----")});
        QVERIFY(fixture.open());
        ItemRows *rows = fixture.rows();
        const QPoint shortRow = fixture.rowCentre(0);
        QHelpEvent overShort(QEvent::ToolTip, shortRow, rows->mapToGlobal(shortRow));
        QApplication::sendEvent(rows, &overShort);
        QVERIFY(!QToolTip::isVisible());
        const QPoint longRow = fixture.rowCentre(1);
        QHelpEvent overLong(QEvent::ToolTip, longRow, rows->mapToGlobal(longRow));
        QApplication::sendEvent(rows, &overLong);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), LongItem);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        // The keys select it: after a moment the whole text shows under the row.
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(rows->selection(), 1);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), LongItem);
    }

    void showWholeTextFromTheMenu()
    {
        ItemListFixture fixture({LongItem, QStringLiteral("-----")});
        QVERIFY(fixture.open());
        onNextMenu([](QMenu *menu) {
            QStringList texts;
            for (const QAction *action : menu->actions())
                texts << withoutMnemonic(action->text());
            QVERIFY(texts.contains(withoutMnemonic(accessibleText(AccessibleText::ShowWholeText))));
            chooseMenuCommand(menu, ItemShowWholeText);
        });
        queueMessageAnswer(QMessageBox::Ok);
        QTest::keyClick(fixture.rows(), Qt::Key_Return);
        QTRY_VERIFY(messageLog().contains(LongItem));
        // Nothing changed in the list.
        QCOMPARE(getListItem(fixture.store(), 0).value_or(QString()), LongItem);
    }
};

ZORVANE_TEST_MAIN_WIDGETS(ItemListLongItemsTest)
#include "tst_itemlistlongitems.moc"
