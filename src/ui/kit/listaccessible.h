#pragma once

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

// The accessible face of a widget that paints a list of items itself (a row
// view's rows, a chart's bars): one child per item, made when first asked for
// and living as long as the list, so what changes is only what they say. A
// point finds the item whose rectangle holds it; the focus is on the current
// item while the widget has the keyboard's focus.
class ListAccessible : public QAccessibleWidget {
public:
    ListAccessible(QWidget *widget, QAccessible::Role role);
    ~ListAccessible() override;

    // The items there are now.
    int childCount() const override = 0;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The widget the items are painted on (null once it is gone), and item
    // `index`'s rectangle in its coordinates.
    virtual const QWidget *itemSurface() const = 0;
    virtual QRect itemRect(int index) const = 0;
    // The item the keyboard is on, -1 when none is.
    virtual int currentItem() const = 0;

protected:
    // The interface of a new child for item `index`.
    virtual QAccessibleInterface *newItem(int index) const = 0;

private:
    mutable std::vector<QAccessible::Id> children_;
};

// One item of a ListAccessible, with no object of its own: it asks its list
// anew on every question whether it is still there, where it lies and whether
// it is the current one (selected, and focused while the widget has the focus).
class ListItemAccessible : public QAccessibleInterface {
public:
    ListItemAccessible(QWidget *widget, int index) : widget_(widget), index_(index) { }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

protected:
    QWidget *widget() const { return widget_; }
    int index() const { return index_; }

private:
    const ListAccessible *list() const;

    QPointer<QWidget> widget_;
    int index_;
};
