#pragma once

#include "ui/kit/listaccessible.h"

class RowView;

// The accessible face of a RowView: a list with one list item per shown row,
// each of which reads its row anew on every question, so a page turn only
// changes what they say.
class RowViewAccessible : public ListAccessible {
public:
    explicit RowViewAccessible(QWidget *widget);

    int childCount() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    const QWidget *itemSurface() const override;
    QRect itemRect(int index) const override;
    int currentItem() const override;

protected:
    QAccessibleInterface *newItem(int index) const override;

private:
    RowView *view() const;
};
