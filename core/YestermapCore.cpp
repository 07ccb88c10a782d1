/*
 * Builds the core module's registry once and hands it out: registerServices adds one factory
 * lambda per service protocol, the Registry subclass runs it from its constructor, and container()
 * keeps that object as a function-local static. A lambda's parameters are the protocols that
 * implementation is built from, so SubscriptionsService receives a FirestoreLayer and a
 * PushNotificationsLayer. The list is not in dependency order: several lambdas take protocols that
 * are added further down.
 */
#include "core/YestermapCore.h"

#include "core/FavoritesProviderService.h"
#include "core/FirebaseFunctionsService.h"
#include "core/FirestoreService.h"
#include "core/KeychainService.h"
#include "core/LibraryProcessorService.h"
#include "core/LocationProviderService.h"
#include "core/NetworkService.h"
#include "core/PhotosProviderService.h"
#include "core/Push/FirebasePushNotificationsService.h"
#include "core/Push/PushProcessorService.h"
#include "core/RealmDatabase.h"
#include "core/SettingsProviderService.h"
#include "core/SubscriptionsService.h"

namespace core {
namespace {

// Every service protocol of the module with its implementation, in one place.
void registerServices(di::TypeRegistry& registry)
{
    registry.add<SettingsProviderLayer>([] { return std::make_shared<SettingsProviderService>(); });
    // Takes a NetworkLayer, which is added a few lines below.
    registry.add<PhotosProviderLayer>([](std::shared_ptr<NetworkLayer> networkLayer) {
        return std::make_shared<PhotosProviderService>(std::move(networkLayer));
    });
    registry.add<LocationProviderLayer>([] { return LocationProviderService::create(); });
    registry.add<NetworkLayer>([] { return std::make_shared<NetworkService>(); });
    registry.add<FavoritesProviderLayer>(
        [](std::shared_ptr<Database> database) { return FavoritesProviderService::create(std::move(database)); });
    registry.add<LibraryProcessorLayer>([] { return std::make_shared<LibraryProcessorService>(); });
    registry.add<Database>([] { return std::make_shared<RealmDatabase>(); });
    registry.add<PushProcessorLayer>([] { return std::make_shared<PushProcessorService>(); });
    registry.add<KeychainLayer>([] { return std::make_shared<KeychainService>(); });
    registry.add<SubscriptionsLayer>(
        [](std::shared_ptr<FirestoreLayer> firestore, std::shared_ptr<PushNotificationsLayer> pushNotificationsLayer) {
            // SubscriptionsService derives from enable_shared_from_this, so it has to be owned by
            // a shared_ptr, as make_shared gives it, before it can call shared_from_this.
            return std::make_shared<SubscriptionsService>(std::move(firestore), std::move(pushNotificationsLayer));
        });
    registry.add<PushNotificationsLayer>([](std::shared_ptr<PushProcessorLayer> pushProcessor,
                                            std::shared_ptr<FirebaseFunctionsLayer> functionsLayer,
                                            std::shared_ptr<KeychainLayer> keychainLayer) {
        return std::make_shared<FirebasePushNotificationsService>(std::move(pushProcessor), std::move(functionsLayer),
                                                                  std::move(keychainLayer));
    });
    registry.add<FirebaseFunctionsLayer>([] { return std::make_shared<FirebaseFunctionsService>(); });
    registry.add<FirestoreLayer>([] { return std::make_shared<FirestoreService>(); });
}

// The subclass fills the registry inside its own constructor, so container() can keep a const
// object and still have every service added to it.
struct Registry : di::TypeRegistry {
    Registry() { registerServices(*this); }
};

} // namespace

const di::TypeRegistry& YestermapCore::container()
{
    // Constructed on the first call, so registerServices runs exactly once.
    static const Registry registry;
    return registry;
}

} // namespace core
