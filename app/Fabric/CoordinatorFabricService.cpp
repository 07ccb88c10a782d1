/*
 * Makes each launch coordinator with the module factory passed at construction, so every
 * coordinator it makes shares that one factory.
 */
#include "app/Fabric/CoordinatorFabricService.h"

#include "app/Launch/LaunchCoordinator.h"

#include "navigation/NavigationController.h"

namespace app {

CoordinatorFabricService::CoordinatorFabricService(std::shared_ptr<ModulesFabricLayer> modulesFabric)
    : m_modulesFabric(std::move(modulesFabric))
{
}

std::shared_ptr<LaunchCoordinator> CoordinatorFabricService::makeLaunchCoordinator()
{
    return std::make_shared<LaunchCoordinator>(m_modulesFabric);
}

} // namespace app
