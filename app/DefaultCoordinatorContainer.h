#pragma once

#include "app/DefaultCoreContainer.h"
#include "app/DependencyContainer.h"

namespace app {

// The container type of the coordinators. It registers nothing of its own: the coordinator
// factory makes the coordinators itself and resolves only from the app-wide container.
class DefaultCoordinatorContainer {
public:
    DefaultCoordinatorContainer() = delete;

    static di::Container& container() { return DefaultCoreContainer::container(); }
};

static_assert(DependencyContainer<DefaultCoordinatorContainer>);

} // namespace app
