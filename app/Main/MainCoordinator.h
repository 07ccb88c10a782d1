#pragma once

#include "app/MainRoute.h"

#include "navigation/NavigationCoordinator.h"
#include "reactive/DisposeBag.h"

#include <memory>

namespace core {
class PushProcessorLayer;
}

namespace app {

class ModulesFabricLayer;
class SubscriptionsCoordinator;

// The main flow: the map as its root screen and what opens above it. Routes whose screens do
// not exist yet change nothing.
class MainCoordinator final : public nav::NavigationCoordinator<MainRoute> {
public:
    MainCoordinator(std::shared_ptr<ModulesFabricLayer> modulesFabric,
                    std::shared_ptr<core::PushProcessorLayer> pushProcessorLayer);

    ~MainCoordinator() override;

    const std::shared_ptr<core::PushProcessorLayer>& pushProcessorLayer() const { return m_pushProcessorLayer; }

protected:
    nav::Transition prepareTransition(const MainRoute& route) override;

private:
    // The last subscriptions flow opened; the next one replaces it.
    std::shared_ptr<SubscriptionsCoordinator> m_childCoordinator;
    // Opens the gallery on the photos of each tapped new-photos notification, also of one tapped
    // before this coordinator existed.
    void bindPushEvents();

    std::shared_ptr<ModulesFabricLayer> m_modulesFabric;
    std::shared_ptr<core::PushProcessorLayer> m_pushProcessorLayer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    rx::DisposeBag m_bag;
};

} // namespace app
