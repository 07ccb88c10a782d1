/*
 * Declares the location provider, which is made only through create so that its work starts as
 * soon as it exists; its tasks share the services and the two subjects.
 */
#pragma once

#include "core/LocationProviderLayer.h"
#include "location/LocationServices.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

namespace core {

class LocationProviderService final : public LocationProviderLayer,
                                      public std::enable_shared_from_this<LocationProviderService> {
public:
    struct Errors {
        static inline const QString kDomain = QStringLiteral("LocationProviderService.Errors");
        enum Code { permissionDenied = 1 };
        static base::Error make(Code code);
    };

    // Makes the provider and starts its work at once: over the system's position source, or
    // over the given location services.
    static std::shared_ptr<LocationProviderService> create();
    static std::shared_ptr<LocationProviderService> create(std::shared_ptr<location::LocationServices> services);

    rx::Observable<std::optional<location::Location>> currentLocation() const override;
    rx::Observable<base::Error> error() const override;

private:
    // Private, so only members can name it: the constructor stays public for make_shared, yet only
    // create can call it.
    struct Token {};

public:
    LocationProviderService(Token, std::shared_ptr<location::LocationServices> services);

private:
    void start();
    void runPermissionTask();
    void runLocationTask();

    std::shared_ptr<location::LocationServices> m_location;
    // Starts as an absent location, so subscribers get a value before the first update.
    std::shared_ptr<rx::BehaviorSubject<std::optional<location::Location>>> m_currentLocation;
    std::shared_ptr<rx::PublishSubject<base::Error>> m_error;
};

} // namespace core
