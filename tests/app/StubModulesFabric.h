/*
 * Stub base for the modules factory: each overridden make method ignores its router, photos and
 * flags and hands back an empty shared_ptr, so nothing is built and no service is touched. Code
 * under test must cope with a null view model for any screen a derived test leaves unoverridden.
 */
#pragma once

#include "app/Fabric/ModulesFabricLayer.h"

namespace apptest {

// A factory that makes no view model: every operation gives nothing. A test derives from it and
// makes only the screens it shows.
class StubModulesFabric : public app::ModulesFabricLayer {
public:
    std::shared_ptr<app::LaunchScreenViewModel> makeLaunchScreenViewModel(app::LaunchRouter) override { return {}; }
    std::shared_ptr<app::ExploreMapViewModel> makeExploreMapViewModel(app::MainRouter) override { return {}; }
    std::shared_ptr<app::GalleryViewModel> makeGalleryViewModel(app::MainRouter, const core::Photo&,
                                                                const QList<core::Photo>&, bool) override
    {
        return {};
    }
    // The delegate arrives as a weak_ptr and is never locked, so the stub keeps nothing alive.
    std::shared_ptr<app::PhotoLocationViewModel> makePhotoLocationViewModel(app::MainRouter,
                                                                            std::weak_ptr<app::PhotoLocationDelegate>,
                                                                            const core::Photo&,
                                                                            const QList<core::Photo>&) override
    {
        return {};
    }
    std::shared_ptr<app::SubscriptionsViewModel> makeSubscriptionsViewModel(app::MainRouter) override { return {}; }
    std::shared_ptr<app::FavoritesViewModel> makeFavoritesViewModel(app::MainRouter) override { return {}; }
    std::shared_ptr<app::SubscriptionsPhotosViewModel> makeSubscriptionsPhotosViewModel(
        app::MainRouter, const core::Subscription&) override
    {
        return {};
    }
};

} // namespace apptest
