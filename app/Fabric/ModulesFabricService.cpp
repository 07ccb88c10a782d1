/*
 * Builds each screen's view model. It resolves the services that screen needs from the app-wide
 * container at the moment of the call. It then passes them, with the router and any photos or
 * subscription, to the view model, some through their own create() and others through make_shared.
 * Each call resolves afresh, so two view models share a service only where the container's scope
 * makes them share it.
 */
#include "app/Fabric/ModulesFabricService.h"

#include "app/DefaultCoreContainer.h"
#include "app/Launch/LaunchScreenViewModelImpl.h"
#include "app/Scenes/Gallery/GalleryViewModelImpl.h"
#include "app/Scenes/Favorites/FavoritesViewModelImpl.h"
#include "app/Scenes/Map/ExploreMapViewModelImpl.h"
#include "app/Scenes/PhotoLocation/PhotoLocationViewModelImpl.h"
#include "app/Scenes/Subscriptions/SubscriptionsViewModelImpl.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosViewModelImpl.h"

#include "map/LocationProvider.h"

namespace app {

std::shared_ptr<LaunchScreenViewModel> ModulesFabricService::makeLaunchScreenViewModel(LaunchRouter router)
{
    // The launch view model needs no services; its constructor configures them instead.
    return std::make_shared<LaunchScreenViewModelImpl>(std::move(router));
}

std::shared_ptr<ExploreMapViewModel> ModulesFabricService::makeExploreMapViewModel(MainRouter router)
{
    // Each resolve may build the service and its collaborators as well; subscriptions, for
    // example, pull in the document database and the push notifications.
    di::Container& container = DefaultCoreContainer::container();
    auto mapLocationProvider = container.resolve<map::LocationProvider>();
    auto photosProvider = container.resolve<core::PhotosProviderLayer>();
    auto mapAnnotation = container.resolve<MapAnnotationLayer>();
    auto locationProvider = container.resolve<core::LocationProviderLayer>();
    auto settings = container.resolve<core::SettingsProviderLayer>();
    auto subscriptions = container.resolve<core::SubscriptionsLayer>();
    return ExploreMapViewModelImpl::create(std::move(router), std::move(mapLocationProvider), std::move(photosProvider),
                                           std::move(mapAnnotation), std::move(locationProvider), std::move(settings),
                                           std::move(subscriptions));
}

std::shared_ptr<GalleryViewModel> ModulesFabricService::makeGalleryViewModel(MainRouter router, const core::Photo& photo,
                                                                         const QList<core::Photo>& list,
                                                                         bool shouldSortByShown)
{
    di::Container& container = DefaultCoreContainer::container();
    // Container-scoped, so every gallery that is opened uses this same processor for the rest of
    // the run.
    auto galleryProcessor = container.resolve<GalleryProcessorLayer>();
    auto favoritesProvider = container.resolve<core::FavoritesProviderLayer>();
    auto libraryProcessor = container.resolve<core::LibraryProcessorLayer>();
    return GalleryViewModelImpl::create(std::move(router), std::move(galleryProcessor), std::move(favoritesProvider),
                                        std::move(libraryProcessor), photo, list, shouldSortByShown);
}

std::shared_ptr<PhotoLocationViewModel> ModulesFabricService::makePhotoLocationViewModel(
    MainRouter router, std::weak_ptr<PhotoLocationDelegate> delegate, const core::Photo& photo,
    const QList<core::Photo>& list)
{
    // The marker service is resolved here for each sheet rather than taken from the map's view
    // model.
    auto mapAnnotation = DefaultCoreContainer::container().resolve<MapAnnotationLayer>();
    return std::make_shared<PhotoLocationViewModelImpl>(std::move(router), std::move(delegate), std::move(mapAnnotation),
                                                        photo, list);
}

std::shared_ptr<SubscriptionsViewModel> ModulesFabricService::makeSubscriptionsViewModel(MainRouter router)
{
    auto subscriptions = DefaultCoreContainer::container().resolve<core::SubscriptionsLayer>();
    return SubscriptionsViewModelImpl::create(std::move(router), std::move(subscriptions));
}

std::shared_ptr<FavoritesViewModel> ModulesFabricService::makeFavoritesViewModel(MainRouter router)
{
    auto favorites = DefaultCoreContainer::container().resolve<core::FavoritesProviderLayer>();
    return std::make_shared<FavoritesViewModelImpl>(std::move(router), std::move(favorites));
}

std::shared_ptr<SubscriptionsPhotosViewModel> ModulesFabricService::makeSubscriptionsPhotosViewModel(
    MainRouter router, const core::Subscription& subscription)
{
    // This screen takes nothing from the container and gets only the router and the subscription.
    return std::make_shared<SubscriptionsPhotosViewModelImpl>(std::move(router), subscription);
}

} // namespace app
