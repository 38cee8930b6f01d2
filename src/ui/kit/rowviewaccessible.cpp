/*
 * Presents a row view to assistive technology as a list whose children are the rows shown at the
 * moment. Qt asks the factory about an object; when rowViewOf() finds a row view for the widget,
 * the factory wraps it, and the list makes its items by row index. Neither the list nor its items
 * keep row contents: they look the view up through the widget at each question, so a page turn
 * needs no update here.
 */
#include "ui/kit/rowviewaccessible.h"

#include "i18n/accessibletexts.h"
#include "ui/kit/rowview.h"

#include <QWidget>

namespace {

class RowItemAccessible : public ListItemAccessible {
public:
    using ListItemAccessible::ListItemAccessible;

    QString text(QAccessible::Text t) const override
    {
        // view() can return null and is used unchecked below, so this test has to come first.
        if (!isValid())
            return {};
        const RowInfo info = view()->shownRowInfo(index());
        switch (t) {
        case QAccessible::Name:
            return info.marker ? accessibleText(AccessibleText::Marker) : info.text;
        case QAccessible::Description:
            // Done wins over review: a row with both flags is described as done only.
            if (info.done)
                return accessibleText(AccessibleText::Done);
            if (info.review)
                return accessibleText(AccessibleText::MarkedForReview);
            return {};
        default:
            return {};
        }
    }

private:
    RowView *view() const { return widget() ? rowViewOf(widget()) : nullptr; }
};

QAccessibleInterface *rowViewFactory(const QString &, QObject *object)
{
    // Null tells Qt that this factory has nothing for the object. The type test also makes the
    // cast below valid.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    return rowViewOf(widget) ? new RowViewAccessible(widget) : nullptr;
}

}  // namespace

RowViewAccessible::RowViewAccessible(QWidget *widget)
    : ListAccessible(widget, QAccessible::List) { }

RowView *RowViewAccessible::view() const
{
    return rowViewOf(widget());
}

int RowViewAccessible::childCount() const
{
    const RowView *view = this->view();
    return view ? view->shownRowCount() : 0;
}

QAccessibleInterface *RowViewAccessible::newItem(int index) const
{
    return new RowItemAccessible(widget(), index);
}

const QWidget *RowViewAccessible::itemSurface() const
{
    const RowView *view = this->view();
    return view ? view->rowSurface() : nullptr;
}

QRect RowViewAccessible::itemRect(int index) const
{
    return view()->shownRowRect(index);
}

int RowViewAccessible::currentItem() const
{
    const RowView *view = this->view();
    return view ? view->shownSelection() : -1;
}

QString RowViewAccessible::text(QAccessible::Text t) const
{
    const RowView *view = this->view();
    // With a last page of 0 there is no page text, and the question goes on to the widget's own
    // description or value.
    if (view && (t == QAccessible::Description || t == QAccessible::Value) &&
        view->shownLastPage() > 0)
        return pageOfText(view->shownPage(), view->shownLastPage());
    // Unnamed, the list takes the name of the screen it is on.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        // The nearest named ancestor wins; if none has a name, the base class answers.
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
    // The initialiser of a local static runs once, so repeated calls install the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(rowViewFactory);
        return true;
    }();
    (void)installed;
}
