#pragma once

#include "app/MainRoute.h"

#include "navigation/NavigationCoordinator.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace app {

class ModulesFabricLayer;

// The subscriptions flow: the subscriptions list as its root screen, in a navigation controller
// with the dark bar tinted white, the photos of one subscription pushed onto it, and the gallery
// and the photo-location sheet presented above it. On a phone it covers the screen; elsewhere it
// is a popover pointing at the source view from any side. Routes it does not serve change nothing.
class SubscriptionsCoordinator final : public nav::NavigationCoordinator<MainRoute> {
public:
    SubscriptionsCoordinator(std::shared_ptr<ModulesFabricLayer> modulesFabric, QWidget* sourceView);

protected:
    nav::Transition prepareTransition(const MainRoute& route) override;

private:
    void configureNavigationController();

    QPointer<QWidget> m_sourceView;
    std::shared_ptr<ModulesFabricLayer> m_modulesFabric;
};

} // namespace app
