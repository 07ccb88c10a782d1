#pragma once

#include "location/LocationServices.h"

#include <QString>

#include <memory>
#include <optional>

namespace location {

namespace detail {
class PositioningEngine;
}

// LocationServices over QtPositioning.
//
// Position source: the NMEA log named by Options::nmeaLogPath, else by the environment
// variable YESTERMAP_NMEA_LOG (replayed once at the pace of its timestamps, so a demo or a
// test can move the device; after its last fix the watch stays open and quiet), else the
// system's default source. A system without a working one (no source, or Qt's GeoClue2 source
// without the GeoClue2 service) is named once per process on the debug console when a source
// is first needed; its watches stay open and quiet. Watches share one source, which runs
// while any watch is open.
// Paused and Resumed events are never yielded (QtPositioning has no such notion).
//
// Authorization: desktop systems ask no permission question, so the answer is kept here:
// 1. Options::authorization, else the environment variable YESTERMAP_LOCATION_AUTHORIZATION
//    ("denied", "restricted", "authorized", "authorizedAlways" or "notDetermined"), pins the
//    status; a request then completes without changing it.
// 2. Otherwise a granted answer is kept in QSettings under "location/authorization"; without
//    one the status is NotDetermined.
// 3. A request grants (AuthorizedWhenInUse, stored) when a position source can be made and
//    denies otherwise. A denial holds for this object's life only, so a source that appears
//    later is used on the next run.
//
// The position source lives on the main thread; updates are yielded from there. The request's
// completion runs on the main thread, after the status has changed: do not block the main
// thread waiting for it.
class PositioningLocationServices : public LocationServices {
public:
    struct Options {
        QString nmeaLogPath;
        std::optional<AuthorizationStatus> authorization;
        // An INI file for the stored answer (tests); empty means the application's QSettings.
        QString settingsFile;
    };

    explicit PositioningLocationServices(Options options = {});
    ~PositioningLocationServices() override;

    AuthorizationStatus authorizationStatus() const override;
    void requestWhenInUseAuthorization(std::function<void(base::Result<void>)> completion) override;
    std::shared_ptr<AsyncStream<AuthorizationStatus>> watchAuthorization() override;
    base::Result<std::shared_ptr<AsyncStream<LocationUpdate>>> watchLocations() override;

    // Parses a value of YESTERMAP_LOCATION_AUTHORIZATION; nullopt for an unknown text.
    static std::optional<AuthorizationStatus> parseAuthorization(const QString& text);

private:
    std::shared_ptr<detail::PositioningEngine> m_engine;
};

} // namespace location
