/*
 * Drives the launch flow. The first route puts the launch screen on the navigation stack. The main
 * route presents the main flow full screen over it, with the push processor resolved from the
 * app-wide container.
 */
#include "app/Launch/LaunchCoordinator.h"

#include "app/DefaultCoreContainer.h"
#include "app/Fabric/ModulesFabricLayer.h"
#include "app/Launch/LaunchScreenVC.h"
#include "app/Main/MainCoordinator.h"

#include "core/Push/PushProcessorLayer.h"
#include "navigation/NavigationController.h"

namespace app {

LaunchCoordinator::LaunchCoordinator(std::shared_ptr<ModulesFabricLayer> modulesFabric)
    : nav::NavigationCoordinator<LaunchRoute>(LaunchRoute::initial)
    , m_modulesFabric(std::move(modulesFabric))
{
    navigationController()->setNavigationBarHidden(true, false);
}

nav::Transition LaunchCoordinator::prepareTransition(const LaunchRoute& route)
{
    switch (route) {
    case LaunchRoute::initial:
        return nav::Transition::set({new LaunchScreenVC(m_modulesFabric->makeLaunchScreenViewModel(weakRouter()))});
    case LaunchRoute::main: {
        // Resolved here, after the launch screen's view model has configured the services during
        // the initial route.
        auto pushProcessor = DefaultCoreContainer::container().resolve<core::PushProcessorLayer>();
        auto coordinator = std::make_shared<MainCoordinator>(m_modulesFabric, std::move(pushProcessor));
        coordinator->rootViewController()->setModalPresentationStyle(kit::ModalPresentationStyle::fullScreen);
        return nav::Transition::present(std::move(coordinator));
    }
    }
    // Reached only for a value outside the enum.
    return nav::Transition::none();
}

} // namespace app
