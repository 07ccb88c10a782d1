#include "app/Main/MainCoordinator.h"

#include "app/Fabric/ModulesFabricLayer.h"
#include "app/Scenes/Map/ExploreMapVC.h"
#include "app/Scenes/PhotoLocation/PhotoLocationVC.h"
#include "app/Subscriptions/SubscriptionsCoordinator.h"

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
    if (const auto* photoLocation = std::get_if<route::PhotoLocation>(&route))
        return nav::Transition::present(new PhotoLocationVC(m_modulesFabric->makePhotoLocationViewModel(
            weakRouter(), photoLocation->delegate, photoLocation->photo, photoLocation->list)));
    if (const auto* subscriptions = std::get_if<route::Subscriptions>(&route)) {
        m_childCoordinator = std::make_shared<SubscriptionsCoordinator>(m_modulesFabric, subscriptions->source.data());
        return nav::Transition::present(m_childCoordinator);
    }
    if (std::holds_alternative<route::Dismiss>(route))
        return nav::Transition::dismiss();
    return nav::Transition::none();
}

} // namespace app
