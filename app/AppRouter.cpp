/*
 * Asks the coordinator factory for a launch coordinator, sets it as the window's root, and keeps a
 * shared handle to it, so the launch flow lives as long as the router.
 */
#include "app/AppRouter.h"

#include "app/Fabric/CoordinatorFabricLayer.h"
#include "app/Launch/LaunchCoordinator.h"

#include "kit/Window.h"
#include "navigation/NavigationController.h"
#include "navigation/WindowRoot.h"

namespace app {

AppRouter::AppRouter(kit::Window& window, std::shared_ptr<CoordinatorFabricLayer> coordinatorsFabric)
    : m_coordinatorsFabric(std::move(coordinatorsFabric))
    , m_window(&window)
{
    auto coordinator = m_coordinatorsFabric->makeLaunchCoordinator();
    nav::setRoot(window, *coordinator);
    m_initialCoordinator = std::move(coordinator);
}

} // namespace app
