#pragma once

#include "http/SessionConfiguration.h"

#include <QString>
#include <QUrl>

#include <chrono>

namespace places {

// Where a client sends its requests and with which key.
struct ServiceConfiguration {
    // Scheme, host, port and an optional path prefix, e.g. https://places.googleapis.com.
    QUrl baseAddress;
    // Sent with every request; never written to a log or an error text.
    QString apiKey;
    // Limits of every request: deadlines, reply size, redirects, secure transport.
    http::SessionConfiguration session = standardSession();

    // The services' replies are small, they never redirect, and the key must not cross the
    // network in the clear: 15 s without bytes or 30 s in all, 1 MiB, no redirects, https
    // (or plain http to the loopback interface, for local stand-ins).
    static http::SessionConfiguration standardSession()
    {
        http::SessionConfiguration configuration;
        configuration.requestTimeout = std::chrono::seconds(15);
        configuration.resourceTimeout = std::chrono::seconds(30);
        configuration.cachePolicy = http::CachePolicy::ReloadIgnoringLocalCacheData;
        configuration.maximumReplySize = 1024 * 1024;
        configuration.redirectPolicy = http::RedirectPolicy::Refuse;
        configuration.requiresSecureConnection = true;
        return configuration;
    }
};

} // namespace places
