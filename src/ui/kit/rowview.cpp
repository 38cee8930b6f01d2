#include "ui/kit/rowview.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// As long as the mouse's tooltip waits before it shows.
constexpr int KeyboardToolTipDelayMs = 700;

QHash<const QWidget *, RowView *> &rowViews()
{
    static QHash<const QWidget *, RowView *> views;
    return views;
}

void tell(QWidget *widget, QAccessible::Event type, int child = -1)
{
    QAccessibleEvent event(widget, type);
    if (child >= 0)
        event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

// The part of a row view that must be a QObject: the tooltips.
class RowViewHelper : public QObject {
public:
    explicit RowViewHelper(RowView &view) : QObject(view.rowWidget()), view_(view)
    {
        keyboardTip_.setSingleShot(true);
        keyboardTip_.setInterval(KeyboardToolTipDelayMs);
        connect(&keyboardTip_, &QTimer::timeout, this,
                [this] { view_.showWholeTextOfSelection(); });
        view.rowSurface()->installEventFilter(this);
    }

    QTimer keyboardTip_;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != view_.rowSurface() || event->type() != QEvent::ToolTip)
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        for (int index = 0; index < view_.shownRowCount(); ++index) {
            const QRect row = view_.shownRowRect(index);
            if (!row.contains(help->pos()))
                continue;
            if (!view_.shownRowCut(index))
                break;
            QToolTip::showText(help->globalPos(), view_.shownRowInfo(index).text,
                               view_.rowSurface(), row);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }

private:
    RowView &view_;
};

RowView::RowView(QWidget *self, QWidget *surface)
    : self_(self), surface_(surface ? surface : self), helper_(nullptr)
{
    rowViews().insert(self_, this);
    helper_ = new RowViewHelper(*this);
    installRowViewAccessibility();
    // An interface asked for while the widget was still being made is a
    // plain widget's: it makes way for the list's.
    if (QAccessible::isActive()) {
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(self_);
        if (made && made->role() != QAccessible::List)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

// The widget outlives this part of it: its own destruction still sends it
// events, which must no longer reach the rows.
RowView::~RowView()
{
    delete helper_;
    rowViews().remove(self_);
}

bool RowView::shownRowCut(int) const
{
    return false;
}

void RowView::repaintRow(int index)
{
    const QRect row = shownRowRect(index);
    if (!row.isEmpty())
        surface_->repaint(row);
}

void RowView::rowsUpdated()
{
    const int selection = shownSelection();
    const int page = shownPage();
    const int lastPage = shownLastPage();
    const bool selectionMoved = selection != toldSelection_;
    const bool pageTurned = page != toldPage_ || lastPage != toldLastPage_;
    // Only a screen reader needs the rows read for what changed.
    if (QAccessible::isActive()) {
        const int count = shownRowCount();
        if (pageTurned || size_t(count) != told_.size()) {
            tell(self_, QAccessible::ObjectReorder);
            tell(self_, QAccessible::DescriptionChanged);
        }
        std::vector<Told> now(static_cast<size_t>(count));
        for (int index = 0; index < count; ++index) {
            Told &row = now[size_t(index)];
            row.info = shownRowInfo(index);
            row.selected = index == selection;
            const Told *before = size_t(index) < told_.size() ? &told_[size_t(index)] : nullptr;
            if (!before || before->info.text != row.info.text ||
                before->info.marker != row.info.marker)
                tell(self_, QAccessible::NameChanged, index);
            if (!before || before->info.done != row.info.done ||
                before->info.review != row.info.review)
                tell(self_, QAccessible::DescriptionChanged, index);
            if (before && before->selected != row.selected) {
                QAccessible::State changed;
                changed.selected = true;
                QAccessibleStateChangeEvent event(self_, changed);
                event.setChild(index);
                QAccessible::updateAccessibility(&event);
            }
        }
        told_ = std::move(now);
        if ((selectionMoved || pageTurned) && selection >= 0) {
            if (self_->hasFocus())
                tell(self_, QAccessible::Focus, selection);
            tell(self_, QAccessible::Selection, selection);
        }
    }
    toldSelection_ = selection;
    toldPage_ = page;
    toldLastPage_ = lastPage;
    if (selectionMoved || pageTurned) {
        helper_->keyboardTip_.stop();
        if (selection >= 0 && shownRowCut(selection))
            helper_->keyboardTip_.start();
    }
}

void RowView::showWholeTextOfSelection()
{
    const int selection = shownSelection();
    if (selection < 0 || !surface_->isVisible() || !shownRowCut(selection))
        return;
    const QRect row = shownRowRect(selection);
    QToolTip::showText(surface_->mapToGlobal(row.bottomLeft()), shownRowInfo(selection).text,
                       surface_, row);
}

namespace {

// The rows are painted again and again with the same texts: what each shows
// in a width is found once (one layout, the ellipsis's), so a repaint lays out
// each text only to draw it. One table a font and width; a view paints in a few.
struct Fitted {
    QFont font;
    int width = 0;
    QHash<QString, QString> shown;
};

Fitted &fittedFor(const QFont &font, int width)
{
    static std::vector<Fitted> tables;
    auto at = std::find_if(tables.begin(), tables.end(), [&](const Fitted &fitted) {
        return fitted.width == width && fitted.font == font;
    });
    if (at != tables.end())
        return *at;
    if (tables.size() >= 8)
        tables.clear();
    tables.push_back({font, width, {}});
    return tables.back();
}

}  // namespace

QString RowView::fittedText(const QString &text, const QFont &font, int width)
{
    Fitted &fitted = fittedFor(font, width);
    if (fitted.shown.size() > 4096)
        fitted.shown.clear();
    const auto known = fitted.shown.constFind(text);
    if (known != fitted.shown.constEnd())
        return *known;
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    fitted.shown.insert(text, shown);
    return shown;
}

bool RowView::textIsCut(const QString &text, const QFont &font, int width)
{
    return fittedText(text, font, width) != text;
}

RowView *rowViewOf(const QWidget *widget)
{
    return rowViews().value(widget, nullptr);
}
