#include "ui/kit/menustyle.h"

#include "core/scale.h"
#include "ui/kit/display.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

int zoomed(int pixels)
{
    return mulDivRound(pixels, zoomPercent(), ZoomNormal);
}

// The program's style for its menus, read at the zoom of the moment, so one
// style serves every step.
class ZoomedMenuStyle : public QProxyStyle {
public:
    ZoomedMenuStyle() : QProxyStyle(QApplication::style()->name()) { }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        const int pixels = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuPanelWidth:
        case PM_SmallIconSize:
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return zoomed(pixels);
        default:
            return pixels;
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize shown = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type != CT_MenuItem || !item || zoomPercent() == ZoomNormal)
            return shown;
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            shown.setHeight(zoomed(shown.height()));
            return shown;
        }
        // The text's own height follows the font already: only the margins
        // around it are grown here.
        const int margins = shown.height() - item->fontMetrics.height();
        if (margins > 0)
            shown.setHeight(item->fontMetrics.height() + zoomed(margins));
        return shown;
    }
};

QStyle *zoomedMenuStyle()
{
    // Made once the application's style is known; it lives as long as the program.
    static QStyle *const style = [] {
        auto *made = new ZoomedMenuStyle;
        made->setParent(qApp);
        return made;
    }();
    return style;
}

}  // namespace

void useZoomedMenuStyle(QWidget *menu)
{
    if (menu->style() != zoomedMenuStyle())
        menu->setStyle(zoomedMenuStyle());
}
