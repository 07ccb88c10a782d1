/*
 * Connects a window to the app's flows. The modules and coordinator fabric layers are each made
 * lazily, once, with the modules layer handed to the coordinator layer. Each connected window gets
 * a new AppRouter built over the coordinator layer.
 */
#include "app/SceneDelegate.h"

#include "app/AppRouter.h"
#include "app/Fabric/CoordinatorFabricService.h"
#include "app/Fabric/ModulesFabricService.h"

#include "kit/Window.h"

namespace app {

SceneDelegate::SceneDelegate() = default;
SceneDelegate::~SceneDelegate() = default;

void SceneDelegate::willConnect(kit::Window* window)
{
    if (!window)
        return;
    m_window = window;
    // The app's screens are drawn for the dark appearance: white symbols on the blurred buttons.
    window->setInterfaceStyle(kit::InterfaceStyle::dark);
    // The old router is destroyed before the new one is built, so two routers never hold the
    // window at once.
    m_appCoordinator.reset();
    m_appCoordinator = std::make_unique<AppRouter>(*window, coordinatorFabricLayer());
}

std::shared_ptr<ModulesFabricLayer> SceneDelegate::modulesFabricLayer()
{
    // Created on first use and kept, so every later router shares the same layer.
    if (!m_modulesFabricLayer)
        m_modulesFabricLayer = std::make_shared<ModulesFabricService>();
    return m_modulesFabricLayer;
}

std::shared_ptr<CoordinatorFabricLayer> SceneDelegate::coordinatorFabricLayer()
{
    if (!m_coordinatorFabricLayer)
        m_coordinatorFabricLayer = std::make_shared<CoordinatorFabricService>(modulesFabricLayer());
    return m_coordinatorFabricLayer;
}

} // namespace app
