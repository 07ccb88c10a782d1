#pragma once

#include <chrono>

namespace http {

// How a session treats locally cached replies.
enum class CachePolicy {
    // Follow the HTTP caching headers (the session attaches no cache store, so this
    // means the network in practice).
    UseProtocolCachePolicy,
    // Always go to the network and never store the reply in a cache.
    ReloadIgnoringLocalCacheData,
};

struct SessionConfiguration {
    // Inactivity limit: a request fails with TimedOut when no bytes move for this long.
    std::chrono::milliseconds requestTimeout{60000};
    // Limit for the whole transfer, from the start of the request to its last byte.
    std::chrono::milliseconds resourceTimeout{std::chrono::hours(24 * 7)};
    CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy;
};

} // namespace http
