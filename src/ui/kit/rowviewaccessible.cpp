#include "ui/kit/rowviewaccessible.h"

#include "i18n/accessibletexts.h"
#include "ui/kit/rowview.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class RowItemAccessible : public QAccessibleInterface {
public:
    RowItemAccessible(QWidget *widget, int index) : widget_(widget), index_(index) { }

    bool isValid() const override
    {
        const RowView *view = this->view();
        return view && index_ < view->shownRowCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return widget_ ? widget_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const RowInfo info = view()->shownRowInfo(index_);
        switch (t) {
        case QAccessible::Name:
            return info.marker ? accessibleText(AccessibleText::Marker) : info.text;
        case QAccessible::Description:
            if (info.done)
                return accessibleText(AccessibleText::Done);
            if (info.review)
                return accessibleText(AccessibleText::MarkedForReview);
            return {};
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const RowView *view = this->view();
        const QRect row = view->shownRowRect(index_);
        return QRect(view->rowSurface()->mapToGlobal(row.topLeft()), row.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        if (view()->shownSelection() == index_) {
            state.selected = true;
            state.focused = widget_->hasFocus();
        }
        return state;
    }

private:
    RowView *view() const { return widget_ ? rowViewOf(widget_) : nullptr; }

    QPointer<QWidget> widget_;
    int index_;
};

QAccessibleInterface *rowViewFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    return rowViewOf(widget) ? new RowViewAccessible(widget) : nullptr;
}

}  // namespace

RowViewAccessible::RowViewAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::List)
{ }

RowViewAccessible::~RowViewAccessible()
{
    for (const QAccessible::Id id : children_)
        QAccessible::deleteAccessibleInterface(id);
}

RowView *RowViewAccessible::view() const
{
    return rowViewOf(widget());
}

int RowViewAccessible::childCount() const
{
    const RowView *view = this->view();
    return view ? view->shownRowCount() : 0;
}

QAccessibleInterface *RowViewAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    while (children_.size() <= size_t(index)) {
        auto *item = new RowItemAccessible(widget(), int(children_.size()));
        children_.push_back(QAccessible::registerAccessibleInterface(item));
    }
    return QAccessible::accessibleInterface(children_[size_t(index)]);
}

int RowViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (size_t index = 0; index < children_.size(); ++index) {
        if (QAccessible::accessibleInterface(children_[index]) == child)
            return int(index) < childCount() ? int(index) : -1;
    }
    return -1;
}

QAccessibleInterface *RowViewAccessible::childAt(int x, int y) const
{
    const RowView *view = this->view();
    if (!view)
        return nullptr;
    const QPoint point = view->rowSurface()->mapFromGlobal(QPoint(x, y));
    for (int index = 0; index < view->shownRowCount(); ++index) {
        if (view->shownRowRect(index).contains(point))
            return child(index);
    }
    return nullptr;
}

QAccessibleInterface *RowViewAccessible::focusChild() const
{
    const RowView *view = this->view();
    if (!view || !widget()->hasFocus())
        return nullptr;
    return child(view->shownSelection());
}

QString RowViewAccessible::text(QAccessible::Text t) const
{
    const RowView *view = this->view();
    if (view && (t == QAccessible::Description || t == QAccessible::Value) &&
        view->shownLastPage() > 0)
        return pageOfText(view->shownPage(), view->shownLastPage());
    // Unnamed, the list takes the name of the screen it is on.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        for (const QWidget *up = widget()->parentWidget(); up; up = up->parentWidget()) {
            if (!up->accessibleName().isEmpty())
                return up->accessibleName();
        }
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State RowViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = true;
    return state;
}

void installRowViewAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(rowViewFactory);
        return true;
    }();
    (void)installed;
}
