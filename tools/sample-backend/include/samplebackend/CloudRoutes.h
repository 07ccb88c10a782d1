#pragma once

#include "samplebackend/Dataset.h"
#include "samplebackend/Server.h"

#include <QString>

namespace samplebackend {

struct CloudRouteOptions {
    // The project the routes answer for; other projects get 404.
    QString projectId = QStringLiteral("yestermap-dev");
    // When set, document writes and the push gateway want it (header X-Goog-Api-Key, or the
    // "key" query item); when empty, any key or none is accepted.
    QString apiKey;
    // When set, documents are kept in this JSON file as well (read at start).
    QString storeFile;
};

// The cloud services the app talks to: the document database's REST subset (adding documents),
// the callable functions, the push gateway and the test hooks under /admin. `dataset` must
// outlive the server. Returns false when the store file cannot be read.
bool registerCloudRoutes(Server& server, const Dataset& dataset, CloudRouteOptions options);

} // namespace samplebackend
