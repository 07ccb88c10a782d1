#pragma once

#include "app/DefaultCoreContainer.h"
#include "app/DependencyContainer.h"

namespace app {

// The container type of the screens' view models. It registers nothing of its own: the scene
// factory resolves what each view model needs from the app-wide container.
class DefaultViewModelContainer {
public:
    DefaultViewModelContainer() = delete;

    static di::Container& container() { return DefaultCoreContainer::container(); }
};

static_assert(DependencyContainer<DefaultViewModelContainer>);

} // namespace app
