#pragma once

#include <QtGlobal>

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

// Which redirects a session follows. A redirect it does not follow ends the request with
// RedirectRefused; nothing is sent to the redirect's address.
enum class RedirectPolicy {
    // Only to the same scheme, host and port as the address being fetched.
    SameOrigin,
    // None.
    Refuse,
};

struct SessionConfiguration {
    // Inactivity limit: a request fails with TimedOut when no bytes move for this long.
    std::chrono::milliseconds requestTimeout{60000};
    // Limit for the whole transfer, from the start of the request to its last byte.
    std::chrono::milliseconds resourceTimeout{std::chrono::hours(24 * 7)};
    CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy;
    // The largest reply body accepted, in bytes. A reply announcing or delivering more ends
    // with ReplyTooLarge as soon as that is known; the rest is not read. A compressed body
    // is held to it as it comes and as it decodes.
    qint64 maximumReplySize = 16LL * 1024 * 1024;
    RedirectPolicy redirectPolicy = RedirectPolicy::SameOrigin;
    // Only https addresses, or plain http to the loopback interface, are fetched; checked on
    // the request's address and on every redirect. Others end with SecureConnectionRequired.
    bool requiresSecureConnection = false;
};

} // namespace http
