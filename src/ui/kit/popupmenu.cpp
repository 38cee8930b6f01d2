/*
 * Queues the highlight of the first entry before calling exec(), because exec() returns only after
 * the choice.
 */
#include "ui/kit/popupmenu.h"

#include <QMenu>
#include <QTimer>

QAction *execPopupMenu(QMenu &menu, QPoint globalPoint)
{
    QTimer::singleShot(0, &menu, [&menu] {
        // An entry that is already active keeps the highlight.
        if (!menu.activeAction() && !menu.actions().isEmpty())
            menu.setActiveAction(menu.actions().constFirst());
    });
    return menu.exec(globalPoint);
}
