/*
 * The module factory used at run time: each override resolves its screen's services from the
 * app-wide container when it is called, so registerCoreServices must have run before the first
 * screen is built.
 */
#pragma once

#include "app/Fabric/ModulesFabricLayer.h"

namespace app {

// Resolves each screen's services from the app-wide container.
class ModulesFabricService final : public ModulesFabricLayer {
public:
    std::shared_ptr<LaunchScreenViewModel> makeLaunchScreenViewModel(LaunchRouter router) override;
    std::shared_ptr<ExploreMapViewModel> makeExploreMapViewModel(MainRouter router) override;
    std::shared_ptr<GalleryViewModel> makeGalleryViewModel(MainRouter router, const core::Photo& photo,
                                                           const QList<core::Photo>& list,
                                                           bool shouldSortByShown) override;
    // The delegate arrives as a weak pointer, so the sheet's view model does not keep its caller
    // alive.
    std::shared_ptr<PhotoLocationViewModel> makePhotoLocationViewModel(
        MainRouter router, std::weak_ptr<PhotoLocationDelegate> delegate, const core::Photo& photo,
        const QList<core::Photo>& list) override;
    std::shared_ptr<SubscriptionsViewModel> makeSubscriptionsViewModel(MainRouter router) override;
    std::shared_ptr<FavoritesViewModel> makeFavoritesViewModel(MainRouter router) override;
    std::shared_ptr<SubscriptionsPhotosViewModel> makeSubscriptionsPhotosViewModel(
        MainRouter router, const core::Subscription& subscription) override;
};

} // namespace app
