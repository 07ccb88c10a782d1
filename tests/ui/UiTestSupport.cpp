/*
 * Helpers shared by the UI tests. They make a key phone window, find toast banners among a
 * widget's direct children, read the opacity a widget shows through its QGraphicsOpacityEffect,
 * and compare colours channel by channel.
 */
#include "UiTestSupport.h"

#include <QGraphicsOpacityEffect>

namespace uitest {

std::unique_ptr<kit::Window> makeKeyWindow()
{
    // The device profile is set before the window is created.
    kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
    auto window = std::make_unique<kit::Window>();
    window->setBackgroundColor(Qt::white);
    window->makeKeyAndVisible();
    return window;
}

QList<ui::AlertView*> banners(const QWidget* host)
{
    return host->findChildren<ui::AlertView*>(Qt::FindDirectChildrenOnly);
}

qreal shownOpacity(const QWidget* widget)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        return effect->opacity();
    // A widget without an opacity effect counts as fully opaque.
    return 1.0;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    // Alpha is compared as well, so a translucent pixel differs from an opaque one of the same
    // RGB.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace uitest
