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
    // Time limits of every request.
    http::SessionConfiguration session = standardSession();

    static http::SessionConfiguration standardSession()
    {
        http::SessionConfiguration configuration;
        configuration.requestTimeout = std::chrono::seconds(15);
        configuration.resourceTimeout = std::chrono::seconds(30);
        configuration.cachePolicy = http::CachePolicy::ReloadIgnoringLocalCacheData;
        return configuration;
    }
};

} // namespace places
