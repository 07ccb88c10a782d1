#pragma once

#include "samplebackend/Dataset.h"
#include "samplebackend/Server.h"

#include <chrono>

namespace samplebackend {

struct ArchiveRouteOptions {
    // Every /api2 reply waits this long first (to exercise cancellation and time-outs).
    std::chrono::milliseconds delay{0};
};

// GET /api2?method=photo.getByBounds&params=<JSON text>: the archive API. Answers with
// HTTP 200 and a JSON envelope, a {"message":...} for any malformed request. `dataset`
// must outlive the server.
void registerArchiveRoutes(Server& server, const Dataset& dataset, ArchiveRouteOptions options = {});

} // namespace samplebackend
