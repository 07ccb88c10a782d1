/*
 * Runs the main flow by turning each route into a transition. The view models come from the module
 * factory, and each screen holds the coordinator's weak router. At construction it hides the bar
 * and subscribes to the push processor's events, opening the gallery for each event that carries
 * photos. The alive flag and the dispose bag tie that subscription to the coordinator's life.
 */
#include "app/Main/MainCoordinator.h"

#include "app/Fabric/ModulesFabricLayer.h"
#include "app/Navigation/DarkBarAppearance.h"
#include "app/Scenes/Favorites/FavoritesVC.h"
#include "app/Scenes/Gallery/GalleryVC.h"
#include "app/Scenes/Map/ExploreMapVC.h"
#include "app/Scenes/PhotoLocation/PhotoLocationVC.h"
#include "app/Subscriptions/SubscriptionsCoordinator.h"

#include "core/Push/PushProcessorLayer.h"
#include "navigation/NavigationController.h"
#include "reactive/MainScheduler.h"
#include "reactive/compact.h"
#include "reactive/observeOn.h"

#include <any>

namespace app {

MainCoordinator::MainCoordinator(std::shared_ptr<ModulesFabricLayer> modulesFabric,
                                 std::shared_ptr<core::PushProcessorLayer> pushProcessorLayer)
    : nav::NavigationCoordinator<MainRoute>(route::Main{})
    , m_modulesFabric(std::move(modulesFabric))
    , m_pushProcessorLayer(std::move(pushProcessorLayer))
{
    navigationController()->setNavigationBarHidden(true, false);
    bindPushEvents();
}

MainCoordinator::~MainCoordinator()
{
    *m_alive = false;
    // Disposing here ends the push subscription before the members it uses are destroyed.
    m_bag.dispose();
}

void MainCoordinator::bindPushEvents()
{
    // Without a push processor, no events are bound.
    if (!m_pushProcessorLayer)
        return;
    // Delivered on a later turn of the main queue, where the coordinator is destroyed too, so the
    // flag tells whether it still exists.
    const std::weak_ptr<bool> alive = m_alive;
    (m_pushProcessorLayer->event() | rx::compact() | rx::observeOn(rx::MainScheduler::instance()))
        .subscribe([this, alive](const core::NotificationEvent<std::any>& event) {
            // Once the coordinator is destroyed, the owner of m_alive is gone, so the lock fails
            // and the event is dropped before `this` is touched.
            if (!alive.lock())
                return;
            // An event whose data is not a photo list, or whose list is empty, opens nothing.
            const auto* photos = std::any_cast<QList<core::Photo>>(&event.data);
            if (!photos || photos->isEmpty())
                return;
            // For a list of three photos, the gallery opens on the first of the three with new
            // photos first, animated.
            trigger(route::Gallery{photos->first(), *photos, true}, true);
        })
        .disposed(m_bag);
}

nav::Transition MainCoordinator::prepareTransition(const MainRoute& route)
{
    // The root route replaces the stack with the map screen.
    if (std::holds_alternative<route::Main>(route))
        return nav::Transition::set({new ExploreMapVC(m_modulesFabric->makeExploreMapViewModel(weakRouter()))});
    if (const auto* gallery = std::get_if<route::Gallery>(&route)) {
        return nav::Transition::present(new GalleryVC(m_modulesFabric->makeGalleryViewModel(
            weakRouter(), gallery->photo, gallery->list, gallery->shouldSortByShown)));
    }
    if (const auto* photoLocation = std::get_if<route::PhotoLocation>(&route))
        return nav::Transition::present(new PhotoLocationVC(m_modulesFabric->makePhotoLocationViewModel(
            weakRouter(), photoLocation->delegate, photoLocation->photo, photoLocation->list)));
    if (const auto* subscriptions = std::get_if<route::Subscriptions>(&route)) {
        // Each time, a new subscriptions coordinator replaces the kept one; a source widget that
        // has already been deleted gives a null anchor.
        m_childCoordinator = std::make_shared<SubscriptionsCoordinator>(m_modulesFabric, subscriptions->source.data());
        return nav::Transition::present(m_childCoordinator);
    }
    if (std::holds_alternative<route::Favorites>(route)) {
        auto* screen = new FavoritesVC(m_modulesFabric->makeFavoritesViewModel(weakRouter()));
        // The favourites get a navigation stack of their own, shown full screen and with the dark
        // bar.
        auto* favorites = new nav::NavigationController(screen);
        favorites->setModalPresentationStyle(kit::ModalPresentationStyle::fullScreen);
        applyDarkBarAppearance(*favorites->navigationBar(), std::nullopt);
        return nav::Transition::present(favorites);
    }
    if (std::holds_alternative<route::Dismiss>(route))
        return nav::Transition::dismiss();
    // route::List has no screen here, so it changes nothing.
    return nav::Transition::none();
}

} // namespace app
