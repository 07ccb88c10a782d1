/*
 * Fills the app-wide dependency container, a function-local static made on first use. Core
 * services are registered through a helper that looks up each maker in core's registry and calls
 * it with the resolved collaborators. The map's location provider, the marker service and the
 * gallery processor are made here directly. Registration only stores the recipes, and nothing is
 * built until something resolves it. Services registered with Scope::Container are, per the
 * header, one per run; the others use the default Graph scope.
 */
#include "app/DefaultCoreContainer.h"

#include "app/Scenes/Gallery/GalleryProcessorService.h"
#include "app/Scenes/Map/MapAnnotationService.h"

#include "core/Database.h"
#include "core/FavoritesProviderLayer.h"
#include "core/FirebaseFunctionsLayer.h"
#include "core/FirestoreLayer.h"
#include "core/KeychainLayer.h"
#include "core/LibraryProcessorLayer.h"
#include "core/LocationProviderLayer.h"
#include "core/NetworkLayer.h"
#include "core/PhotosProviderLayer.h"
#include "core/Push/PushNotificationsLayer.h"
#include "core/Push/PushProcessorLayer.h"
#include "core/SettingsProviderLayer.h"
#include "core/SubscriptionsLayer.h"
#include "core/YestermapCore.h"
#include "location/PositionSource.h"
#include "map/QtLocationProvider.h"

#include <QGeoPositionInfoSource>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <tuple>
#include <typeinfo>

namespace app {

namespace {

// Registers Protocol as made by core's registry from the collaborators Dependencies, resolved
// in their order.
template <class Protocol, class... Dependencies>
void registerCore(di::Container& container, di::Scope scope = di::Scope::Graph)
{
    container.registerFactory<Protocol>(
        [](di::Resolver& resolver) -> std::shared_ptr<Protocol> {
            // The lookup runs at resolve time, not at registration, so core's registry must be
            // filled before the first resolve. A missing maker stops the program through qFatal.
            const auto initializer = core::YestermapCore::container().lookup<Protocol>();
            if (!initializer)
                qFatal("No implementation of %s in the core registry", typeid(Protocol).name());
            // A braced list evaluates in order, so the collaborators are resolved in the order given.
            std::tuple<std::shared_ptr<Dependencies>...> dependencies{resolver.resolve<Dependencies>()...};
            // std::apply unpacks the tuple into the maker's arguments; for PhotosProviderLayer,
            // for example, the maker is called with the one resolved NetworkLayer.
            return std::apply(*initializer, std::move(dependencies));
        },
        scope);
}

// Returns the primary screen's device pixel ratio, or 1 when there is no primary screen.
qreal mainScreenScale()
{
    qreal scale = 1;
    // Off the main thread, the read is posted to the application's thread and the caller blocks
    // until it has run, so scale is set before it is returned; the main thread must be free to run
    // it.
    auto read = [&scale] {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            scale = screen->devicePixelRatio();
    };
    // Screens belong to the main thread.
    if (QThread::currentThread() == qApp->thread())
        read();
    else
        QMetaObject::invokeMethod(qApp, read, Qt::BlockingQueuedConnection);
    return scale;
}

} // namespace

di::Container& DefaultCoreContainer::container()
{
    static di::Container container;
    return container;
}

void DefaultCoreContainer::registerCoreServices()
{
    di::Container& c = container();
    c.registerFactory<map::LocationProvider>([](di::Resolver&) {
        // The map's puck follows the position source of the location service, so a replayed
        // NMEA log moves both.
        auto provider = std::make_shared<map::QtLocationProvider>(location::createPositionSource());
        // The map follows a person finding their way: a fix every second.
        provider->setActivityType(map::QtLocationProvider::ActivityType::otherNavigation);
        return provider;
    });
    registerCore<core::SettingsProviderLayer>(c);
    // Container scope gives one push processor per run, so the push notifications layer and the
    // main coordinator share it.
    registerCore<core::PushProcessorLayer>(c, di::Scope::Container);
    c.registerFactory<MapAnnotationLayer>([](di::Resolver& resolver) {
        // The screen scale is read when the service is made, so a service keeps the ratio that
        // held at its creation.
        return std::make_shared<MapAnnotationService>(resolver.resolve<core::SettingsProviderLayer>(), mainScreenScale());
    });
    registerCore<core::NetworkLayer>(c);
    registerCore<core::PhotosProviderLayer, core::NetworkLayer>(c);
    registerCore<core::LocationProviderLayer>(c);
    registerCore<core::Database>(c);
    registerCore<core::FavoritesProviderLayer, core::Database>(c);
    registerCore<core::LibraryProcessorLayer>(c);
    // Also container-scoped, so every gallery view model gets the same processor.
    c.registerFactory<GalleryProcessorLayer>([](di::Resolver&) { return std::make_shared<GalleryProcessorService>(); },
                                             di::Scope::Container);
    registerCore<core::FirebaseFunctionsLayer>(c);
    registerCore<core::KeychainLayer>(c);
    // The three collaborators are resolved in the listed order before the maker runs; this layer
    // is one per run as well.
    registerCore<core::PushNotificationsLayer, core::PushProcessorLayer, core::FirebaseFunctionsLayer,
                 core::KeychainLayer>(c, di::Scope::Container);
    registerCore<core::FirestoreLayer>(c);
    // Resolving subscriptions also resolves the push notifications, which reuses the single push
    // stack of the run.
    registerCore<core::SubscriptionsLayer, core::FirestoreLayer, core::PushNotificationsLayer>(c);
}

} // namespace app
