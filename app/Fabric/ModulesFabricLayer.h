#pragma once

#include "app/LaunchRoute.h"
#include "app/MainRoute.h"

#include <memory>

namespace app {

class ExploreMapViewModel;
class GalleryViewModel;
class FavoritesViewModel;
class LaunchScreenViewModel;
class PhotoLocationViewModel;
class SubscriptionsViewModel;
class SubscriptionsPhotosViewModel;

// Makes the view model of each screen with the services it needs.
class ModulesFabricLayer {
public:
    virtual ~ModulesFabricLayer() = default;

    virtual std::shared_ptr<LaunchScreenViewModel> makeLaunchScreenViewModel(LaunchRouter router) = 0;
    virtual std::shared_ptr<ExploreMapViewModel> makeExploreMapViewModel(MainRouter router) = 0;
    // The gallery opened on `photo` among `list`, new photos first when `shouldSortByShown`.
    virtual std::shared_ptr<GalleryViewModel> makeGalleryViewModel(MainRouter router, const core::Photo& photo,
                                                                   const QList<core::Photo>& list,
                                                                   bool shouldSortByShown) = 0;
    // The photo-location sheet's view model, with a marker service of its own.
    virtual std::shared_ptr<PhotoLocationViewModel> makePhotoLocationViewModel(
        MainRouter router, std::weak_ptr<PhotoLocationDelegate> delegate, const core::Photo& photo,
        const QList<core::Photo>& list) = 0;
    virtual std::shared_ptr<SubscriptionsViewModel> makeSubscriptionsViewModel(MainRouter router) = 0;
    virtual std::shared_ptr<FavoritesViewModel> makeFavoritesViewModel(MainRouter router) = 0;
    virtual std::shared_ptr<SubscriptionsPhotosViewModel> makeSubscriptionsPhotosViewModel(
        MainRouter router, const core::Subscription& subscription) = 0;
};

} // namespace app
