/*
 * Simulates new photos arriving for a stored subscription. deliver reads the subscription document
 * and parses its area from the nested params text. It gathers the cids already sent in earlier
 * deliveries and takes up to count unsent photos in the order area->photos gives them. It then
 * appends the delivery to the document's list, adds to newCount, and pushes a notification to the
 * subscription's token. It returns how many photos went out and the push message id, or null.
 */
#include "samplebackend/NewPhotosSimulator.h"

#include "samplebackend/CloudFunctions.h"
#include "samplebackend/FirestoreValue.h"
#include "samplebackend/SubscriptionArea.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace samplebackend {

NewPhotosSimulator::NewPhotosSimulator(DocumentStore& store, const Dataset& dataset, PushGateway& gateway)
    : m_store(store), m_dataset(dataset), m_gateway(gateway)
{
}

std::expected<QJsonObject, QString> NewPhotosSimulator::deliver(const QString& subscriptionId, int count)
{
    const QString collection = CloudFunctions::kCollection;
    const auto document = m_store.document(collection, subscriptionId);
    if (!document)
        return std::unexpected(QString("no subscription \"%1\"").arg(subscriptionId));
    const auto plain = plainFields(document->fields);
    const auto area = plain ? SubscriptionArea::parse(plain->value("params").toObject().value("params").toString())
                            : std::nullopt;
    if (!area)
        return std::unexpected(QString("the subscription's params do not describe an area"));

    QSet<qint64> delivered;
    for (const QJsonValue& delivery : plain->value("list").toArray()) {
        for (const QJsonValue& photo : delivery.toObject().value("photos").toArray())
            delivered.insert(photo.toObject().value("cid").toInteger());
    }
    QJsonArray photos;
    for (const ArchivePhoto* photo : area->photos(m_dataset)) {
        // Checked before appending, so at most count photos are taken; a count of zero or less
        // takes none.
        if (photos.size() >= count)
            break;
        if (!delivered.contains(photo->cid))
            photos.append(photo->toJson());
    }

    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const QJsonObject delivery{{"photos", photos}, {"timestamp", now}};
    m_store.update(collection, subscriptionId, [&](QJsonObject& fields) {
        // The update works on the stored typed form, where the list is {arrayValue: {values:
        // [...]}}; a missing list starts empty.
        QJsonObject list = fields.value("list").toObject().value("arrayValue").toObject();
        QJsonArray values = list.value("values").toArray();
        values.append(typedValue(delivery));
        list.insert("values", values);
        fields.insert("list", QJsonObject{{"arrayValue", list}});
        // integerValue is held as decimal text, and a missing or unreadable count reads as 0: 3
        // stored plus 2 sent writes "5".
        const qint64 newCount = fields.value("newCount").toObject().value("integerValue").toString().toLongLong();
        fields.insert("newCount", QJsonObject{{"integerValue", QString::number(newCount + photos.size())}});
    });

    const QString title = plain->value("title").toString();
    const QJsonObject notification{{"title", "New photos"},
                                   {"body", QString("%1 new photos: %2").arg(photos.size()).arg(title)}};
    const QJsonObject data{{"notificationType", "new_photos_subscription"},
                           {"newPhotos", QString::fromUtf8(QJsonDocument(photos).toJson(QJsonDocument::Compact))}};
    const auto messageId = m_gateway.send(plain->value("token").toString(), notification, data);
    return QJsonObject{{"delivered", photos.size()}, {"messageId", messageId ? QJsonValue(*messageId) : QJsonValue()}};
}

} // namespace samplebackend
