/*
 * Starts the coordinator, installs its root view controller as the window's root, then makes the
 * window key and visible.
 */
#include "navigation/WindowRoot.h"

#include "navigation/Presentable.h"

#include "kit/Window.h"

namespace nav {

void setRoot(kit::Window& window, Presentable& coordinator)
{
    coordinator.start();
    window.setRootViewController(coordinator.rootViewController());
    window.makeKeyAndVisible();
}

} // namespace nav
