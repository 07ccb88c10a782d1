#pragma once

#include "app/LaunchRoute.h"

#include "navigation/NavigationCoordinator.h"

#include <memory>

namespace app {

class ModulesFabricLayer;

// The launch flow: the launch screen, then the main flow presented over it.
class LaunchCoordinator final : public nav::NavigationCoordinator<LaunchRoute> {
public:
    explicit LaunchCoordinator(std::shared_ptr<ModulesFabricLayer> modulesFabric);

protected:
    nav::Transition prepareTransition(const LaunchRoute& route) override;

private:
    std::shared_ptr<ModulesFabricLayer> m_modulesFabric;
};

} // namespace app
