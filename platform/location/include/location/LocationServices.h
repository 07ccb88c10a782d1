#pragma once

#include "base/Result.h"
#include "location/AsyncStream.h"
#include "location/AuthorizationStatus.h"
#include "location/LocationUpdate.h"

#include <functional>
#include <memory>

namespace location {

// Location services of the device: permission and continuous location updates.
// Every operation may be called from any thread.
class LocationServices {
public:
    virtual ~LocationServices();

    // The current status, read synchronously.
    virtual AuthorizationStatus authorizationStatus() const = 0;

    // Asks for permission to use location while the app is in use. Completes (successfully,
    // whatever the answer) once the answer is in, or fails with an error. Read the answer
    // from authorizationStatus() or a watch.
    virtual void requestWhenInUseAuthorization(std::function<void(base::Result<void>)> completion) = 0;

    // A stream of each later change of status (not the current one). It ends when the
    // services object is destroyed.
    virtual std::shared_ptr<AsyncStream<AuthorizationStatus>> watchAuthorization() = 0;

    // Starts continuous location updates. Fails with ErrorCode::NotAuthorized unless the
    // status is authorized. Dropping or cancelling the stream stops its updates.
    virtual base::Result<std::shared_ptr<AsyncStream<LocationUpdate>>> watchLocations() = 0;
};

} // namespace location
