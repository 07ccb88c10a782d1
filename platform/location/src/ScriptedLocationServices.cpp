#include "location/ScriptedLocationServices.h"

#include "location/Errors.h"

namespace location {

ScriptedLocationServices::ScriptedLocationServices(AuthorizationStatus status) : status_(status) {}

ScriptedLocationServices::~ScriptedLocationServices()
{
    finishAuthorizationWatches();
    finishLocationWatches();
}

AuthorizationStatus ScriptedLocationServices::authorizationStatus() const
{
    ++statusCalls_;
    std::lock_guard lock(mutex_);
    return status_;
}

void ScriptedLocationServices::requestWhenInUseAuthorization(std::function<void(base::Result<void>)> completion)
{
    ++requestCalls_;
    base::Result<void> result;
    QList<AuthorizationStatus> changes;
    {
        std::lock_guard lock(mutex_);
        result = requestResult_;
        changes = changesAfterRequest_;
    }
    if (completion)
        completion(result);
    for (AuthorizationStatus status : changes)
        changeAuthorization(status);
}

std::shared_ptr<AsyncStream<AuthorizationStatus>> ScriptedLocationServices::watchAuthorization()
{
    ++watchAuthorizationCalls_;
    return authorizationStreams_.add();
}

base::Result<std::shared_ptr<AsyncStream<LocationUpdate>>> ScriptedLocationServices::watchLocations()
{
    ++watchLocationsCalls_;
    {
        std::lock_guard lock(mutex_);
        if (watchLocationsFailure_)
            return base::failure(*watchLocationsFailure_);
        if (!isAuthorized(status_))
            return base::failure(makeError(ErrorCode::NotAuthorized));
    }
    return locationStreams_.add();
}

void ScriptedLocationServices::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(mutex_);
    status_ = status;
}

void ScriptedLocationServices::changeAuthorization(AuthorizationStatus status)
{
    setAuthorizationStatus(status);
    authorizationStreams_.yield(status);
}

void ScriptedLocationServices::setRequestResult(base::Result<void> result, QList<AuthorizationStatus> changesAfter)
{
    std::lock_guard lock(mutex_);
    requestResult_ = std::move(result);
    changesAfterRequest_ = std::move(changesAfter);
}

void ScriptedLocationServices::setWatchLocationsFailure(std::optional<base::Error> error)
{
    std::lock_guard lock(mutex_);
    watchLocationsFailure_ = std::move(error);
}

void ScriptedLocationServices::pushLocations(QList<Location> locations)
{
    pushUpdate(LocationUpdate::fromLocations(std::move(locations)));
}

void ScriptedLocationServices::pushUpdate(const LocationUpdate& update)
{
    locationStreams_.yield(update);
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
    locationStreams_.finishAll();
}

void ScriptedLocationServices::finishAuthorizationWatches()
{
    authorizationStreams_.finishAll();
}

} // namespace location
