/*
 * Emulates callable cloud functions over the subscriptions kept in a DocumentStore. call logs
 * every invocation and may fail it on a test's request, as counted by failNext. It then dispatches
 * by name to updateToken, the token listing, or deleteSubscription. Stored fields are typed
 * values, so a token is read through "stringValue", while replies carry the plain JSON that
 * plainFields gives. m_mutex guards only the call log and the failure counts.
 */
#include "samplebackend/CloudFunctions.h"

#include "samplebackend/FirestoreValue.h"
#include "samplebackend/SubscriptionArea.h"

#include <QJsonObject>

namespace samplebackend {

namespace {

// HTTP 400 with INVALID_ARGUMENT is the reply for every malformed data object below.
CallableError invalidArgument(const QString& message)
{
    return {400, "INVALID_ARGUMENT", message};
}

// A stored subscription as the list reply carries it; nothing when the document lacks a
// field of the subscription's shape (such documents are left out of replies).
std::optional<QJsonObject> subscriptionJson(const StoredDocument& document, const Dataset& dataset)
{
    const auto plain = plainFields(document.fields);
    if (!plain)
        return std::nullopt;
    QJsonObject subscription = *plain;
    const QJsonObject params = subscription.value("params").toObject();
    const bool wellFormed = subscription.value("title").isString() && subscription.value("date").isDouble()
        && subscription.value("url").isString() && subscription.value("token").isString()
        && params.value("method").isString() && params.value("params").isString() && subscription.value("v").isDouble()
        && subscription.value("list").isArray();
    if (!wellFormed)
        return std::nullopt;
    subscription.insert("id", document.id);
    // originalCount is the number of dataset photos inside the subscription's area. When the
    // params text does not parse as an area, the field is left out but the subscription is still
    // listed.
    if (const auto area = SubscriptionArea::parse(params.value("params").toString()))
        subscription.insert("originalCount", qint64(area->photos(dataset).size()));
    return subscription;
}

} // namespace

CloudFunctions::CloudFunctions(DocumentStore& store, const Dataset& dataset)
    : m_store(store), m_dataset(dataset)
{
}

void CloudFunctions::failNext(const QString& name, int times, const QString& status)
{
    std::lock_guard lock(m_mutex);
    // insert replaces any earlier entry for the name, so a second failNext resets the count rather
    // than adding to it.
    m_failures.insert(name, {times, status});
}

QJsonArray CloudFunctions::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::expected<QJsonValue, CallableError> CloudFunctions::call(const QString& name, const QJsonValue& data)
{
    {
        std::lock_guard lock(m_mutex);
        // The call is logged before any planned failure or argument check, so calls() also lists
        // calls that failed or were rejected.
        m_calls.append(QJsonObject{{"function", name}, {"data", data}});
        auto failure = m_failures.find(name);
        // Only a positive count fails. For example, failNext(name, 2, status) makes the next two
        // calls fail with 503 and that status; after that, calls go through.
        if (failure != m_failures.end() && failure->first > 0) {
            --failure->first;
            return std::unexpected(CallableError{503, failure->second, "The function failed as the test asked"});
        }
    }
    // Data that is not an object reads as an empty object, so each function reports its fields as
    // invalid.
    const QJsonObject object = data.toObject();
    if (name == "updateToken")
        return updateToken(object);
    if (name == "getSubscriptionsByToken") {
        if (!object.value("token").isString())
            return std::unexpected(invalidArgument("\"token\" must be a text"));
        return subscriptionsReply(object.value("token").toString());
    }
    if (name == "deleteSubscriptionAndRequest")
        return deleteSubscription(object);
    return std::unexpected(CallableError{404, "NOT_FOUND", "Function not found"});
}

std::expected<QJsonValue, CallableError> CloudFunctions::updateToken(const QJsonObject& data)
{
    const QJsonValue oldToken = data.value("oldToken");
    const QJsonValue newToken = data.value("newToken");
    // An empty oldToken is accepted, but an empty newToken is refused.
    if (!oldToken.isString() || !newToken.isString() || newToken.toString().isEmpty())
        return std::unexpected(invalidArgument("\"oldToken\" and \"newToken\" must be texts"));
    // Every document whose typed token equals oldToken gets newToken, and the lambda returns
    // whether it changed the fields. If no document matches, the call still succeeds.
    m_store.updateAll(kCollection, [&](QJsonObject& fields) {
        if (fields.value("token").toObject().value("stringValue") != oldToken)
            return false;
        fields.insert("token", typedValue(newToken));
        return true;
    });
    return QJsonValue(QJsonObject{{"message", "Token updated"}});
}

std::expected<QJsonValue, CallableError> CloudFunctions::subscriptionsReply(const QString& token) const
{
    QJsonArray subscriptions;
    for (const StoredDocument& document : m_store.documents(kCollection)) {
        const auto subscription = subscriptionJson(document, m_dataset);
        // The token is compared after subscriptionJson, so a document of the wrong shape never
        // matches any token.
        if (subscription && subscription->value("token").toString() == token)
            subscriptions.append(*subscription);
    }
    return QJsonValue(QJsonObject{{"subscriptions", subscriptions}});
}

std::expected<QJsonValue, CallableError> CloudFunctions::deleteSubscription(const QJsonObject& data)
{
    const QJsonValue token = data.value("token");
    const QJsonValue id = data.value("subscriptionId");
    if (!token.isString() || !id.isString())
        return std::unexpected(invalidArgument("\"token\" and \"subscriptionId\" must be texts"));
    const auto document = m_store.document(kCollection, id.toString());
    // Another device's subscription is as unknown as a missing one.
    if (!document || document->fields.value("token").toObject().value("stringValue") != token)
        return std::unexpected(CallableError{404, "NOT_FOUND", "No such subscription"});
    // Once deleted, the reply lists the caller's remaining subscriptions, just as
    // getSubscriptionsByToken would.
    m_store.remove(kCollection, id.toString());
    return subscriptionsReply(token.toString());
}

} // namespace samplebackend
