#pragma once

#include <QAccessibleWidget>

#include <vector>

class RowView;

// The accessible face of a RowView: a list with one list item per shown row.
// The items are made when first asked for and live as long as the list; each
// reads its row anew on every question, so a page turn only changes what they say.
class RowViewAccessible : public QAccessibleWidget {
public:
    explicit RowViewAccessible(QWidget *widget);
    ~RowViewAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

private:
    RowView *view() const;
    mutable std::vector<QAccessible::Id> children_;
};
