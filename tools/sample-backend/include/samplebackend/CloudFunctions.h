#pragma once

#include "samplebackend/Dataset.h"
#include "samplebackend/DocumentStore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <expected>
#include <mutex>

namespace samplebackend {

// A callable's failure as the callable protocol reports it.
struct CallableError {
    int httpStatus = 500;
    QString status = "INTERNAL";
    QString message;
};

// The three callables of the cloud functions over the "subscriptions" documents:
// - updateToken {"oldToken","newToken"}: moves every subscription of the old token to the new
//   one; answers {"message": "Token updated"}.
// - getSubscriptionsByToken {"token"}: {"subscriptions": [...]} of that token only.
// - deleteSubscriptionAndRequest {"token","subscriptionId"}: deletes the subscription when it
//   belongs to that token; answers that token's remaining subscriptions.
// A subscription in a reply: the document's fields plus "id" and "originalCount" (the archive's
// photos in its area and years), "date" and each delivery's "timestamp" in seconds since 1970.
// Thread-safe.
class CloudFunctions {
public:
    CloudFunctions(DocumentStore& store, const Dataset& dataset);

    std::expected<QJsonValue, CallableError> call(const QString& name, const QJsonValue& data);

    // Test hooks: the next `times` calls of `name` fail with `status`; every call so far.
    void failNext(const QString& name, int times, const QString& status);
    QJsonArray calls() const;

    static inline const QString kCollection = QStringLiteral("subscriptions");

private:
    std::expected<QJsonValue, CallableError> updateToken(const QJsonObject& data);
    std::expected<QJsonValue, CallableError> subscriptionsReply(const QString& token) const;
    std::expected<QJsonValue, CallableError> deleteSubscription(const QJsonObject& data);

    DocumentStore& m_store;
    const Dataset& m_dataset;
    mutable std::mutex m_mutex;
    QHash<QString, std::pair<int, QString>> m_failures;
    QJsonArray m_calls;
};

} // namespace samplebackend
