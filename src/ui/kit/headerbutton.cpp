/*
 * Gives assistive tools a press action for a button that is only painted. The first
 * HeaderButtonAccess made registers a factory with Qt, which builds a HeaderButtonAccessible when
 * the widget's interface is asked for; its press action runs the function given at construction.
 */
#include "ui/kit/headerbutton.h"

#include <QAccessibleWidget>

namespace {

class HeaderButtonAccessible : public QAccessibleWidget {
public:
    explicit HeaderButtonAccessible(HeaderButtonAccess *button)
        : QAccessibleWidget(button, QAccessible::Button)
    { }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<HeaderButtonAccess *>(widget())->press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *headerButtonFactory(const QString &className, QObject *object)
{
    // Compares the name from the meta-object, so renaming the class means changing this string
    // too. For other classes nullptr lets Qt go on looking.
    if (className == QLatin1String("HeaderButtonAccess") && object)
        return new HeaderButtonAccessible(static_cast<HeaderButtonAccess *>(object));
    return nullptr;
}

}  // namespace

HeaderButtonAccess::HeaderButtonAccess(QWidget *screen, const QString &name,
                                       std::function<void()> press)
    : QWidget(screen), press_(std::move(press))
{
    static const bool installed = [] {
        QAccessible::installFactory(headerButtonFactory);
        return true;
    }();
    (void)installed;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(name);
}

void HeaderButtonAccess::press() const
{
    if (press_)
        press_();
}
