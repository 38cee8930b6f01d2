/*
 * Serves accessible interfaces for items that a widget paints itself. ListAccessible makes and
 * registers one child per item on demand, relying on its subclass for count, rectangles and
 * current item. A ListItemAccessible stores just the widget and an index and finds its list
 * through QAccessible on each question. Children outlive a shrinking list: they turn invalid, and
 * valid again if it grows back.
 */
#include "ui/kit/listaccessible.h"

#include <QWidget>
#include <QWindow>

ListAccessible::ListAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{ }

ListAccessible::~ListAccessible()
{
    // Registered interfaces belong to Qt's cache, so they are deleted by id, which also removes
    // them there.
    for (const QAccessible::Id id : children_)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *ListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Fills up to the index in order, so that position and item number agree: asking first for
    // item 3 makes items 0 to 3.
    while (children_.size() <= size_t(index))
        children_.push_back(
            QAccessible::registerAccessibleInterface(newItem(int(children_.size()))));
    return QAccessible::accessibleInterface(children_[size_t(index)]);
}

int ListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (size_t index = 0; index < children_.size(); ++index) {
        // A child made earlier may lie past the end now: item 5 of a list cut to 3 gives -1.
        if (QAccessible::accessibleInterface(children_[index]) == child)
            return int(index) < childCount() ? int(index) : -1;
    }
    return -1;
}

QAccessibleInterface *ListAccessible::childAt(int x, int y) const
{
    const QWidget *surface = itemSurface();
    if (!surface)
        return nullptr;
    const QPoint point = surface->mapFromGlobal(QPoint(x, y));
    for (int index = 0; index < childCount(); ++index) {
        if (itemRect(index).contains(point))
            return child(index);
    }
    return nullptr;
}

QAccessibleInterface *ListAccessible::focusChild() const
{
    // A current item of -1 fails the range check in child() and gives nullptr.
    return widget()->hasFocus() ? child(currentItem()) : nullptr;
}

const ListAccessible *ListItemAccessible::list() const
{
    // The cast gives null when the widget's interface is not a ListAccessible, and the item then
    // counts as invalid.
    return widget_ ? dynamic_cast<const ListAccessible *>(
                         QAccessible::queryAccessibleInterface(widget_.data()))
                   : nullptr;
}

bool ListItemAccessible::isValid() const
{
    const ListAccessible *list = this->list();
    return list && index_ < list->childCount();
}

QWindow *ListItemAccessible::window() const
{
    return widget_ ? widget_->window()->windowHandle() : nullptr;
}

QAccessibleInterface *ListItemAccessible::parent() const
{
    return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
}

QRect ListItemAccessible::rect() const
{
    if (!isValid())
        return {};
    const ListAccessible *list = this->list();
    const QWidget *surface = list->itemSurface();
    const QRect item = list->itemRect(index_);
    return surface ? QRect(surface->mapToGlobal(item.topLeft()), item.size()) : QRect();
}

QAccessible::State ListItemAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invisible = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    if (list()->currentItem() == index_) {
        state.selected = true;
        state.focused = widget_->hasFocus();
    }
    return state;
}
