#pragma once

#include <memory>

namespace app {

class LaunchCoordinator;

// Makes the coordinators of a scene.
class CoordinatorFabricLayer {
public:
    virtual ~CoordinatorFabricLayer() = default;
    virtual std::shared_ptr<LaunchCoordinator> makeLaunchCoordinator() = 0;
};

} // namespace app
