/*
 * The coordinator factory in use: it keeps the module factory and hands it to each launch
 * coordinator it makes.
 */
#pragma once

#include "app/Fabric/CoordinatorFabricLayer.h"

namespace app {

class ModulesFabricLayer;

class CoordinatorFabricService final : public CoordinatorFabricLayer {
public:
    explicit CoordinatorFabricService(std::shared_ptr<ModulesFabricLayer> modulesFabric);

    std::shared_ptr<LaunchCoordinator> makeLaunchCoordinator() override;

private:
    std::shared_ptr<ModulesFabricLayer> m_modulesFabric;
};

} // namespace app
