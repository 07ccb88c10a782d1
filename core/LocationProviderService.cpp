/*
 * Publishes the device's location and permission problems from a provider that starts itself.
 * Depending on the current authorization, it reports a denial, asks for permission, or begins
 * reading locations on a background thread. The latest location goes to a replaying subject and
 * errors go to a non-replaying one. The permission task hands over to a location task each time
 * the status turns to an allowing one.
 */
#include "core/LocationProviderService.h"

#include "dispatch/Background.h"
#include "dispatch/MainQueue.h"
#include "location/PositioningLocationServices.h"

#include <QCoreApplication>

namespace core {

using location::AuthorizationStatus;

base::Error LocationProviderService::Errors::make(Code code)
{
    // The code is ignored: every error made here is permissionDenied with the same text.
    Q_UNUSED(code);
    return base::Error(kDomain, permissionDenied,
                       QCoreApplication::translate("Yestermap",
                                                   "Access to geolocation is denied. Open iOS settings and allow access"));
}

std::shared_ptr<LocationProviderService> LocationProviderService::create()
{
    return create(std::make_shared<location::PositioningLocationServices>());
}

std::shared_ptr<LocationProviderService> LocationProviderService::create(std::shared_ptr<location::LocationServices> services)
{
    auto provider = std::make_shared<LocationProviderService>(Token{}, std::move(services));
    // Started only after make_shared returns, because start uses shared_from_this, which needs the
    // object to be owned by a shared_ptr already.
    provider->start();
    return provider;
}

LocationProviderService::LocationProviderService(Token, std::shared_ptr<location::LocationServices> services)
    : m_location(std::move(services)),
      m_currentLocation(std::make_shared<rx::BehaviorSubject<std::optional<location::Location>>>(std::nullopt)),
      m_error(std::make_shared<rx::PublishSubject<base::Error>>())
{
}

rx::Observable<std::optional<location::Location>> LocationProviderService::currentLocation() const
{
    return m_currentLocation->asObservable();
}

rx::Observable<base::Error> LocationProviderService::error() const { return m_error->asObservable(); }

void LocationProviderService::start()
{
    switch (m_location->authorizationStatus()) {
    case AuthorizationStatus::Restricted:
    case AuthorizationStatus::Denied: {
        // Published on a later turn of the main queue, so that whoever subscribes right after
        // the provider is made still hears of it.
        auto error = m_error;
        dispatch::MainQueue::async([error] { error->onNext(Errors::make(Errors::permissionDenied)); });
        break;
    }
    case AuthorizationStatus::AuthorizedAlways:
    case AuthorizationStatus::AuthorizedWhenInUse:
        // The location task loops on its updates, so it runs off the main thread; the captured
        // pointer keeps the provider alive while it runs.
        dispatch::background([self = shared_from_this()] { self->runLocationTask(); });
        break;
    case AuthorizationStatus::NotDetermined:
    case AuthorizationStatus::Unknown:
        dispatch::background([self = shared_from_this()] { self->runPermissionTask(); });
        break;
    }
}

void LocationProviderService::runPermissionTask()
{
    // The watch opens before the request, so the change that the user's answer makes is not
    // lost when it lands before the request reports back.
    auto changes = m_location->watchAuthorization();
    m_location->requestWhenInUseAuthorization([self = shared_from_this(), changes](base::Result<void> answer) {
        if (!answer) {
            // A failed request ends the watch and publishes the request's own error.
            changes->cancel();
            self->m_error->onNext(answer.error());
            return;
        }
        // The answer itself is not examined: only the changes of status are acted upon.
        dispatch::background([self, changes] {
            // Each status is handled until the watch ends; every allowing status, and Unknown
            // here, starts another location task.
            while (auto status = changes->next()) {
                switch (*status) {
                case AuthorizationStatus::NotDetermined:
                case AuthorizationStatus::Restricted:
                case AuthorizationStatus::Denied:
                    self->m_error->onNext(Errors::make(Errors::permissionDenied));
                    break;
                case AuthorizationStatus::AuthorizedAlways:
                case AuthorizationStatus::AuthorizedWhenInUse:
                case AuthorizationStatus::Unknown:
                    dispatch::background([self] { self->runLocationTask(); });
                    break;
                }
            }
        });
    });
}

void LocationProviderService::runLocationTask()
{
    auto updates = m_location->watchLocations();
    // With no update stream, nothing is ever published beyond the initial empty location.
    if (!updates)
        return;
    while (auto update = (*updates)->next()) {
        if (update->kind != location::LocationUpdate::Kind::Locations)
            continue;
        // An update with no locations clears the current location; otherwise the last location of
        // the batch is published as the latest.
        if (update->locations.isEmpty())
            m_currentLocation->onNext(std::nullopt);
        else
            m_currentLocation->onNext(update->locations.last());
    }
}

} // namespace core
