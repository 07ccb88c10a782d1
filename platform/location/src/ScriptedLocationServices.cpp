/*
 * A scriptable location service: the status, the outcome of a request and a failure for
 * watchLocations are set beforehand, and updates and authorization changes are pushed by hand.
 * Each entry point counts its calls. The mutex guards the scripted values, and the streams go out
 * through two StreamFanOuts, one for authorization and one for locations.
 */
#include "location/ScriptedLocationServices.h"

#include "location/Errors.h"

namespace location {

ScriptedLocationServices::ScriptedLocationServices(AuthorizationStatus status) : m_status(status) {}

ScriptedLocationServices::~ScriptedLocationServices()
{
    // Ends every open stream so that its consumers see termination.
    finishAuthorizationWatches();
    finishLocationWatches();
}

AuthorizationStatus ScriptedLocationServices::authorizationStatus() const
{
    ++m_statusCalls;
    std::lock_guard lock(m_mutex);
    return m_status;
}

void ScriptedLocationServices::requestWhenInUseAuthorization(std::function<void(base::Result<void>)> completion)
{
    ++m_requestCalls;
    base::Result<void> result;
    QList<AuthorizationStatus> changes;
    {
        std::lock_guard lock(m_mutex);
        result = m_requestResult;
        changes = m_changesAfterRequest;
    }
    // The completion sees the result before any of the listed changes is applied.
    if (completion)
        completion(result);
    // The changes are applied in order, each setting the status and yielding it. Unlike the real
    // engine, repeats of the same status are yielded too.
    for (AuthorizationStatus status : changes)
        changeAuthorization(status);
}

std::shared_ptr<AsyncStream<AuthorizationStatus>> ScriptedLocationServices::watchAuthorization()
{
    ++m_watchAuthorizationCalls;
    return m_authorizationStreams.add();
}

base::Result<std::shared_ptr<AsyncStream<LocationUpdate>>> ScriptedLocationServices::watchLocations()
{
    ++m_watchLocationsCalls;
    {
        std::lock_guard lock(m_mutex);
        // A scripted failure wins over the authorization check.
        if (m_watchLocationsFailure)
            return base::failure(*m_watchLocationsFailure);
        if (!isAuthorized(m_status))
            return base::failure(makeError(ErrorCode::NotAuthorized));
    }
    return m_locationStreams.add();
}

void ScriptedLocationServices::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

void ScriptedLocationServices::changeAuthorization(AuthorizationStatus status)
{
    // setAuthorizationStatus alone changes the status silently; this also tells the authorization
    // watchers.
    setAuthorizationStatus(status);
    m_authorizationStreams.yield(status);
}

void ScriptedLocationServices::setRequestResult(base::Result<void> result, QList<AuthorizationStatus> changesAfter)
{
    std::lock_guard lock(m_mutex);
    m_requestResult = std::move(result);
    m_changesAfterRequest = std::move(changesAfter);
}

void ScriptedLocationServices::setWatchLocationsFailure(std::optional<base::Error> error)
{
    std::lock_guard lock(m_mutex);
    m_watchLocationsFailure = std::move(error);
}

void ScriptedLocationServices::pushLocations(QList<Location> locations)
{
    // All the given locations go out together as one update.
    pushUpdate(LocationUpdate::fromLocations(std::move(locations)));
}

void ScriptedLocationServices::pushUpdate(const LocationUpdate& update)
{
    m_locationStreams.yield(update);
}

void ScriptedLocationServices::pushFailure(base::Error error)
{
    pushUpdate(LocationUpdate::failure(std::move(error)));
}

void ScriptedLocationServices::pushPaused()
{
    pushUpdate(LocationUpdate::paused());
}

void ScriptedLocationServices::pushResumed()
{
    pushUpdate(LocationUpdate::resumed());
}

void ScriptedLocationServices::finishLocationWatches()
{
    m_locationStreams.finishAll();
}

void ScriptedLocationServices::finishAuthorizationWatches()
{
    m_authorizationStreams.finishAll();
}

} // namespace location
