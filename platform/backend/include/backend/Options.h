#pragma once

#include <QString>
#include <QUrl>

namespace backend {

// The configuration of a mobile-backend app. `baseUrl` is where the document database, the
// callable functions and the push gateway answer; it must be https, except on the loopback
// interface (tests and the local sample backend), so that keys and tokens never travel in clear.
struct Options {
    QString projectId;
    QString apiKey;
    QString appId;
    QString senderId;
    QUrl baseUrl;
};

} // namespace backend
