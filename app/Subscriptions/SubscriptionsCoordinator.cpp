/*
 * Builds the subscriptions flow's screens and shows them through its navigation controller. The
 * constructor configures the controller once, for the current device idiom. prepareTransition maps
 * each route to a screen made by the modules fabric and to a kind of transition. Each view model
 * is given the coordinator's weak router, so the screens send their routes back through it.
 */
#include "app/Subscriptions/SubscriptionsCoordinator.h"

#include "app/Fabric/ModulesFabricLayer.h"
#include "app/Navigation/DarkBarAppearance.h"
#include "app/Scenes/Gallery/GalleryVC.h"
#include "app/Scenes/PhotoLocation/PhotoLocationVC.h"
#include "app/Scenes/Subscriptions/SubscriptionsVC.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosVC.h"

#include "kit/DeviceProfile.h"
#include "kit/PopoverPresentationController.h"
#include "navigation/NavigationController.h"

namespace app {

SubscriptionsCoordinator::SubscriptionsCoordinator(std::shared_ptr<ModulesFabricLayer> modulesFabric,
                                                   QWidget* sourceView)
    : nav::NavigationCoordinator<MainRoute>(route::Main{})
    , m_sourceView(sourceView)
    , m_modulesFabric(std::move(modulesFabric))
{
    // Reads DeviceProfile::current(), so the profile must already be set when the coordinator is
    // built; a later change does not reconfigure this controller.
    configureNavigationController();
}

void SubscriptionsCoordinator::configureNavigationController()
{
    nav::NavigationController* navigation = navigationController();
    if (kit::DeviceProfile::current().idiom == kit::Idiom::phone) {
        navigation->setModalPresentationStyle(kit::ModalPresentationStyle::fullScreen);
    } else {
        navigation->setModalPresentationStyle(kit::ModalPresentationStyle::popover);
        kit::PopoverPresentationController* popover = navigation->popoverPresentationController();
        popover->setPermittedArrowDirections(kit::anyArrowDirection);
        popover->setSourceView(m_sourceView);
        // m_sourceView is a QPointer, so a null or deleted source view gives an empty anchor
        // rectangle rather than a read through a dangling pointer.
        popover->setSourceRect(m_sourceView ? QRectF(m_sourceView->rect()) : QRectF());
    }
    applyDarkBarAppearance(*navigation->navigationBar(), QColor(Qt::white));
}

nav::Transition SubscriptionsCoordinator::prepareTransition(const MainRoute& route)
{
    // Alternatives are tested in turn. Main replaces the whole stack with the subscriptions list,
    // List pushes one subscription's photos, Gallery and PhotoLocation are presented above, and
    // Dismiss closes what is presented.
    if (std::holds_alternative<route::Main>(route))
        return nav::Transition::set({new SubscriptionsVC(m_modulesFabric->makeSubscriptionsViewModel(weakRouter()))});
    if (const auto* gallery = std::get_if<route::Gallery>(&route))
        return nav::Transition::present(new GalleryVC(m_modulesFabric->makeGalleryViewModel(
            weakRouter(), gallery->photo, gallery->list, gallery->shouldSortByShown)));
    if (const auto* photoLocation = std::get_if<route::PhotoLocation>(&route))
        return nav::Transition::present(new PhotoLocationVC(m_modulesFabric->makePhotoLocationViewModel(
            weakRouter(), photoLocation->delegate, photoLocation->photo, photoLocation->list)));
    if (const auto* list = std::get_if<route::List>(&route))
        return nav::Transition::push(new SubscriptionsPhotosVC(
            m_modulesFabric->makeSubscriptionsPhotosViewModel(weakRouter(), list->subscription)));
    if (std::holds_alternative<route::Dismiss>(route))
        return nav::Transition::dismiss();
    // Any other MainRoute alternative yields no transition, so it leaves this flow as it is.
    return nav::Transition::none();
}

} // namespace app
