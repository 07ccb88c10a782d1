#pragma once

#include <chrono>
#include <cstddef>

namespace samplebackend {

// What the server grants one client, so that slow or greedy clients cannot starve the others.
struct ServerLimits {
    // Request line and headers; more is refused with 431.
    std::size_t maxHeadBytes = 64 * 1024;
    // Request bodies; a larger Content-Length is refused with 413 before the body is read.
    std::size_t maxBodyBytes = 1024 * 1024;
    // From connecting to the request's last byte; a client still sending after it gets 408
    // and is dropped.
    std::chrono::milliseconds requestDeadline{10'000};
    // For the client to take the whole response.
    std::chrono::milliseconds writeDeadline{30'000};
    // After the response, unread bytes from the client are drained this long before the
    // connection closes, so that it does not reset before the client read the answer.
    std::chrono::milliseconds lingerTime{2'000};
    // Connections open at once; more wait in the listen queue.
    std::size_t maxConnections = 512;
    // Threads that run handlers (image views load many previews at once).
    std::size_t workerCount = 32;
};

} // namespace samplebackend
