#pragma once

#include "support/pixels.h"
#include "support/projectfixture.h"

#include "store/listtext.h"
#include "ui/entrydialog/entrydialog.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/itemlist/itemrows.h"
#include "ui/kit/display.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// One project ("Home") on disk whose list file holds `lines`, the item list
// screen opened on it.
class ItemListFixture : public testsupport::ProjectOnDisk {
public:
    explicit ItemListFixture(const QStringList &lines, int currentLine = 0) : ProjectOnDisk(lines)
    {
        record().currentLine = currentLine;
    }

    // Opens the screen at heightUnits x widthUnits design units (168 high: seven rows).
    ItemListScreen *open(int project = 0, int widthUnits = 240, int heightUnits = 168)
    {
        screen = std::make_unique<ItemListScreen>(store(), project);
        screen->resize(ScaleX(widthUnits), ScaleY(heightUnits));
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            return nullptr;
        screen->activateWindow();
        if (!QTest::qWaitForWindowActive(screen.get()))
            return nullptr;
        return screen.get();
    }

    ItemRows *rows() const { return screen->rows(); }

    // The centre of row `row` of the list, in the rows' coordinates.
    QPoint rowCentre(int row) const { return rows()->rowRect(row).center(); }

    std::unique_ptr<ItemListScreen> screen;
};

// Backlog lines b0..b(m-1), the marker, active lines a(m+1)..a(n): markerLine m,
// listItemCount n.
inline QStringList listLines(int markerLine, int itemCount)
{
    QStringList lines;
    for (int i = 0; i < markerLine; ++i)
        lines << QStringLiteral("b%1").arg(i);
    lines << QStringLiteral("-----");
    for (int i = markerLine + 1; i <= itemCount; ++i)
        lines << QStringLiteral("a%1").arg(i);
    return lines;
}

// Polls every 10 ms until `find` gives a widget, then runs `act` on it once
// (from inside whatever modal loop is running). Tests cancel what is left in cleanup().
inline std::vector<QPointer<QTimer>> &pendingPolls()
{
    static std::vector<QPointer<QTimer>> polls;
    return polls;
}

inline void pollFor(std::function<QWidget *()> find, std::function<void(QWidget *)> act)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, find, act] {
        QWidget *widget = find();
        if (!widget)
            return;
        poll->stop();
        poll->deleteLater();
        act(widget);
    });
    poll->start();
    pendingPolls().push_back(poll);
}

inline void cancelPolls()
{
    for (const QPointer<QTimer> &poll : pendingPolls())
        delete poll.data();
    pendingPolls().clear();
}

// The entry dialog that is open and not yet finished; nullptr when none is.
inline EntryDialog *openEntryDialog()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *dialog = qobject_cast<EntryDialog *>(widget);
        if (dialog && dialog->isVisible() && !dialog->isFinished())
            return dialog;
    }
    return nullptr;
}

// Runs `act` on the entry dialog as soon as it is open.
inline void onNextEntryDialog(std::function<void(EntryDialog *)> act)
{
    pollFor([]() -> QWidget * { return openEntryDialog(); },
            [act](QWidget *dialog) { act(static_cast<EntryDialog *>(dialog)); });
}

// Runs `act` on the next popup menu as soon as it is open.
inline void onNextMenu(std::function<void(QMenu *)> act)
{
    pollFor([]() -> QWidget * { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
            [act](QWidget *menu) { act(static_cast<QMenu *>(menu)); });
}

// The last line of the held text that is not empty.
inline QString lastItem(Store &store)
{
    for (int line = listLineCount(store) - 1; line >= 0; --line) {
        const QString text = getListItem(store, line).value_or(QString());
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Chooses the menu entry that carries `command` with a key press, as a user would.
inline void chooseMenuCommand(QMenu *menu, int command)
{
    for (QAction *action : menu->actions()) {
        if (action->data().toInt() == command) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    QTest::keyClick(menu, Qt::Key_Escape);
}
