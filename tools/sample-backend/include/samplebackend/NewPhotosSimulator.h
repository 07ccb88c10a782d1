#pragma once

#include "samplebackend/Dataset.h"
#include "samplebackend/DocumentStore.h"
#include "samplebackend/PushGateway.h"

#include <QJsonObject>
#include <QString>

#include <expected>

namespace samplebackend {

// Plays the server side's watcher: "new photos appeared in a subscribed area". Takes up to
// `count` archive photos of the subscription's area and years that earlier deliveries did not
// carry, appends a delivery {"photos", "timestamp"} to the subscription's "list", raises its
// "newCount", and pushes a "new_photos_subscription" notification whose "newPhotos" is the JSON
// text of those photos to the subscription's token.
class NewPhotosSimulator {
public:
    NewPhotosSimulator(DocumentStore& store, const Dataset& dataset, PushGateway& gateway);

    // {"delivered": n, "messageId": id or null}; an error text for an unknown subscription or an
    // unreadable area.
    std::expected<QJsonObject, QString> deliver(const QString& subscriptionId, int count);

private:
    DocumentStore& m_store;
    const Dataset& m_dataset;
    PushGateway& m_gateway;
};

} // namespace samplebackend
