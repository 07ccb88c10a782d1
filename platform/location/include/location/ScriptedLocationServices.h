#pragma once

#include "location/LocationServices.h"
#include "location/StreamFanOut.h"

#include <QList>

#include <atomic>
#include <mutex>
#include <optional>

namespace location {

// A LocationServices for tests, driven by hand. Thread-safe; everything happens
// synchronously on the calling thread.
//
//     ScriptedLocationServices services(AuthorizationStatus::NotDetermined);
//     services.setRequestResult({}, {AuthorizationStatus::AuthorizedWhenInUse});
//     ... the code under test requests permission and starts watching ...
//     services.pushLocations({{59.94, 30.31}});
//
// Like the real services, watchLocations() fails with NotAuthorized unless the status is
// authorized (a scripted failure takes precedence), and watchAuthorization() yields only
// later changes.
class ScriptedLocationServices : public LocationServices {
public:
    explicit ScriptedLocationServices(AuthorizationStatus status = AuthorizationStatus::NotDetermined);
    ~ScriptedLocationServices() override;

    // LocationServices
    AuthorizationStatus authorizationStatus() const override;
    // Calls the completion at once with the scripted result, then applies the scripted
    // status changes one by one (as changeAuthorization does).
    void requestWhenInUseAuthorization(std::function<void(base::Result<void>)> completion) override;
    std::shared_ptr<AsyncStream<AuthorizationStatus>> watchAuthorization() override;
    base::Result<std::shared_ptr<AsyncStream<LocationUpdate>>> watchLocations() override;

    // --- Script ---

    // Sets the status without telling watchers (the state "before the test").
    void setAuthorizationStatus(AuthorizationStatus status);
    // Sets the status and yields it to every open authorization watch.
    void changeAuthorization(AuthorizationStatus status);
    // What every later request does: complete with `result`, then change the status to each of
    // `changesAfter` in turn. Default: success, no change.
    void setRequestResult(base::Result<void> result, QList<AuthorizationStatus> changesAfter = {});
    // Makes later watchLocations() calls fail with `error`; nullopt goes back to normal.
    void setWatchLocationsFailure(std::optional<base::Error> error);

    // Yield to every open location watch.
    void pushLocations(QList<Location> locations);
    void pushUpdate(const LocationUpdate& update);
    void pushFailure(base::Error error);
    void pushPaused();
    void pushResumed();

    // End the open watches, as if the system closed them.
    void finishLocationWatches();
    void finishAuthorizationWatches();

    // --- What happened ---
    int authorizationStatusCalls() const { return m_statusCalls; }
    int requestCalls() const { return m_requestCalls; }
    int watchAuthorizationCalls() const { return m_watchAuthorizationCalls; }
    int watchLocationsCalls() const { return m_watchLocationsCalls; }
    // Watches still open (neither ended nor dropped by their consumers).
    std::size_t openLocationWatches() const { return m_locationStreams.size(); }
    std::size_t openAuthorizationWatches() const { return m_authorizationStreams.size(); }

private:
    mutable std::mutex m_mutex;
    AuthorizationStatus m_status;
    base::Result<void> m_requestResult;
    QList<AuthorizationStatus> m_changesAfterRequest;
    std::optional<base::Error> m_watchLocationsFailure;
    StreamFanOut<AuthorizationStatus> m_authorizationStreams;
    StreamFanOut<LocationUpdate> m_locationStreams;
    mutable std::atomic<int> m_statusCalls = 0;
    std::atomic<int> m_requestCalls = 0;
    std::atomic<int> m_watchAuthorizationCalls = 0;
    std::atomic<int> m_watchLocationsCalls = 0;
};

} // namespace location
