#pragma once

#include "app/DependencyContainer.h"

#include "di/Container.h"

namespace app {

// The app-wide container: made on first use, kept for the whole run.
class DefaultCoreContainer {
public:
    DefaultCoreContainer() = delete;

    static di::Container& container();
    // Registers the services the screens need, in this order: the map's location provider,
    // the settings, the push processor (one per run), the marker images, the network, the
    // photos provider, the location service, the database, the favourites, the photo library,
    // the gallery's shown photos (one per run), the functions client, the keychain, the push notifications (one per run), the document
    // database and the subscriptions. Core services are made through core's registry.
    static void registerCoreServices();
};

static_assert(DependencyContainer<DefaultCoreContainer>);

} // namespace app
