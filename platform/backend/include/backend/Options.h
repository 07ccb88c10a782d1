#pragma once

#include <QString>
#include <QUrl>

namespace backend {

// The configuration of a mobile-backend app: its identity and where each service answers.
// Every address must be https, except on the loopback interface (tests and the local sample
// backend), so that keys and tokens never travel in clear; the clients send nothing to any
// other host and follow no redirect.
struct Options {
    QString projectId;
    QString apiKey;
    QString appId;
    QString senderId;
    // The document database's root; ".../v1/projects/{project}/databases/(default)/documents/..."
    // is added below it.
    QUrl databaseUrl;
    // The address of one callable function, with "{region}", "{project}" and "{name}" standing
    // for the function's region, the project id and the function's name, e.g.
    // "https://{region}-{project}.cloudfunctions.net/{name}".
    QString functionsUrlTemplate;
    // The region of the callable functions; empty: Functions::defaultRegion().
    QString functionsRegion;
    // The push gateway's root; ".../v1/projects/{project}/..." is added below it.
    QUrl pushGatewayUrl;
};

} // namespace backend
