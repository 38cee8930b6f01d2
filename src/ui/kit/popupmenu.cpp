/*
 * Runs a popup menu until the user chooses, and builds the zoom submenu, whose entries act on the
 * one Frame instance. The submenu's texts are set once when built and again before each showing of
 * the menu it hangs from.
 */
#include "ui/kit/popupmenu.h"

#include "core/scale.h"
#include "i18n/commandtexts.h"
#include "ui/kit/frame.h"

#include <QMenu>
#include <QTimer>

QAction *execPopupMenu(QMenu &menu, QPoint globalPoint)
{
    keepMnemonics(menu);
    // This can fire only once exec() runs its event loop, so the highlight goes to a menu that is
    // already opening. An entry that is active by then is kept.
    QTimer::singleShot(0, &menu, [&menu] {
        if (!menu.activeAction() && !menu.actions().isEmpty())
            menu.setActiveAction(menu.actions().constFirst());
    });
    return menu.exec(globalPoint);
}

void addZoomMenu(QMenu &menu)
{
    QMenu *zoom = menu.addMenu(commandText(CommandText::Zoom));
    zoom->setObjectName(QStringLiteral("zoomMenu"));
    keepMnemonics(*zoom);
    struct Entry {
        CommandText text;
        int steps;  // 0: back to 100 %
        QKeySequence keys;
    };
    const Entry entries[] = {
        {CommandText::ZoomIn, 1, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {CommandText::ZoomOut, -1, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {CommandText::ZoomReset, 0, QKeySequence(Qt::CTRL | Qt::Key_0)},
    };
    for (const Entry &entry : entries) {
        QAction *action = zoom->addAction(commandText(entry.text));
        // Shown beside the entry only: the frame's own shortcuts take the keys.
        action->setShortcut(entry.keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        // The step count is copied: the entries array is gone by the time an entry is triggered.
        QObject::connect(action, &QAction::triggered, zoom, [steps = entry.steps] {
            if (Frame *frame = Frame::instance()) {
                if (steps == 0)
                    frame->setZoom(ZoomNormal);
                else
                    frame->zoomBy(steps);
            }
        });
        // The outer menu's signal is used, so the names are current before the submenu opens.
        QObject::connect(&menu, &QMenu::aboutToShow, action,
                         [action, text = entry.text] { action->setText(commandText(text)); });
    }
    QObject::connect(&menu, &QMenu::aboutToShow, zoom,
                     [zoom] { zoom->setTitle(commandText(CommandText::Zoom)); });
}
