#include "app/Main/MainCoordinator.h"

#include "app/Fabric/ModulesFabricLayer.h"
#include "app/Scenes/Map/ExploreMapVC.h"

#include "navigation/NavigationController.h"

namespace app {

MainCoordinator::MainCoordinator(std::shared_ptr<ModulesFabricLayer> modulesFabric,
                                 std::shared_ptr<core::PushProcessorLayer> pushProcessorLayer)
    : nav::NavigationCoordinator<MainRoute>(route::Main{})
    , m_modulesFabric(std::move(modulesFabric))
    , m_pushProcessorLayer(std::move(pushProcessorLayer))
{
    navigationController()->setNavigationBarHidden(true, false);
}

nav::Transition MainCoordinator::prepareTransition(const MainRoute& route)
{
    if (std::holds_alternative<route::Main>(route))
        return nav::Transition::set({new ExploreMapVC(m_modulesFabric->makeExploreMapViewModel(weakRouter()))});
    if (std::holds_alternative<route::Dismiss>(route))
        return nav::Transition::dismiss();
    return nav::Transition::none();
}

} // namespace app
