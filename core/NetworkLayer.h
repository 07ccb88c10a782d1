#pragma once

#include "base/Result.h"
#include "core/PhotosRequest.h"
#include "core/PhotosResponseData.h"
#include "core/Response.h"

#include <functional>
#include <memory>

namespace core {

// The archive API client.
class NetworkLayer {
public:
    using Initializer = std::function<std::shared_ptr<NetworkLayer>()>;
    using Completion = std::function<void(base::Result<Response<PhotosResponseData>>)>;

    virtual ~NetworkLayer() = default;

    // Sends `request`, cancelling the previous request of the same method. Returns at once; the
    // completion runs later on the main queue, at most once, and never for a cancelled request.
    virtual void send(std::shared_ptr<PhotosRequest> request, Completion completion) = 0;
};

} // namespace core
