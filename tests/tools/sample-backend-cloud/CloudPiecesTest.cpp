/*
 * Tests the sample backend's document store, callable functions and push gateway directly, without
 * a server. The store test checks that documents survive a reopen of the file and that fields not
 * in typed form are refused; the functions test checks that each call sees only the subscriptions
 * of the caller's token; the gateway test walks a long poll through waiting, immediate delivery,
 * acknowledgement, ending and token rotation.
 */
#include "samplebackend/CloudFunctions.h"
#include "samplebackend/DocumentStore.h"
#include "samplebackend/FirestoreValue.h"
#include "samplebackend/PushGateway.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace samplebackend;

namespace {

// Fields in the typed form the store accepts, differing only by token, so two calls with the same
// token compare equal after a round trip through the file.
QJsonObject subscriptionFields(const QString& token)
{
    return typedFields(QJsonObject{
        {"title", "Area"},
        {"date", 1700000000.5},
        {"url", "http://127.0.0.1/api2"},
        {"token", token},
        {"params", QJsonObject{{"method", "photo.getByBounds"},
                               {"params", R"({"z":16,"localWork":true, "geometry":{"type":"Polygon", "coordinates":[[[30.4, 59.95], [30.3, 59.95], [30.3, 59.9], [30.4, 59.9], [30.4, 59.95]]]},"year":1826,"year2":2000})"}}},
        {"v", 1},
        {"newCount", 0},
        {"list", QJsonArray{}},
    });
}

TEST(DocumentStore, KeepsDocumentsInItsFileAcrossRestartsAndRejectsUntypedFields)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("store.json");
    QString id;
    {
        DocumentStore store(file);
        const auto added = store.add("subscriptions", subscriptionFields("t1"));
        ASSERT_TRUE(added.has_value());
        id = added->id;
        EXPECT_EQ(id.size(), 20);
        // Plain values not passed through typedFields are refused, so add yields no value.
        EXPECT_FALSE(store.add("subscriptions", QJsonObject{{"title", "plain text"}}).has_value());
    }
    DocumentStore reopened(file);
    EXPECT_TRUE(reopened.loadError().isEmpty());
    const auto document = reopened.document("subscriptions", id);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->fields, subscriptionFields("t1"));
    EXPECT_EQ(reopened.documents("subscriptions").size(), 1);

    QFile broken(folder.filePath("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{not json");
    broken.close();
    // Unreadable JSON in the file shows up as a nonempty loadError.
    EXPECT_FALSE(DocumentStore(broken.fileName()).loadError().isEmpty());
}

TEST(CloudFunctions, AnswerEachDeviceWithItsOwnSubscriptionsOnly)
{
    DocumentStore store;
    const Dataset dataset(500);
    CloudFunctions functions(store, dataset);
    const QString mine = store.add("subscriptions", subscriptionFields("mine"))->id;
    const QString theirs = store.add("subscriptions", subscriptionFields("theirs"))->id;
    // Carries the token but not a subscription's shape, so the listing below still holds exactly
    // one entry.
    store.add("subscriptions", typedFields(QJsonObject{{"token", "mine"}})); // not a subscription's shape

    auto listed = functions.call("getSubscriptionsByToken", QJsonObject{{"token", "mine"}});
    ASSERT_TRUE(listed.has_value());
    const QJsonArray subscriptions = listed->toObject().value("subscriptions").toArray();
    ASSERT_EQ(subscriptions.size(), 1);
    EXPECT_EQ(subscriptions[0].toObject().value("id").toString(), mine);
    // The date keeps its fraction after the typed round trip.
    EXPECT_EQ(subscriptions[0].toObject().value("date").toDouble(), 1700000000.5);
    EXPECT_TRUE(subscriptions[0].toObject().value("originalCount").isDouble());

    // Another token's subscription is answered NOT_FOUND, the same as a missing one, and is left
    // in the store.
    const auto refused = functions.call("deleteSubscriptionAndRequest", QJsonObject{{"token", "mine"}, {"subscriptionId", theirs}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().status, "NOT_FOUND");
    EXPECT_TRUE(store.document("subscriptions", theirs).has_value());

    // Moves the subscriptions from the old token to the new one, so they are then listed under
    // "renewed".
    ASSERT_TRUE(functions.call("updateToken", QJsonObject{{"oldToken", "mine"}, {"newToken", "renewed"}}).has_value());
    const auto renewed = functions.call("getSubscriptionsByToken", QJsonObject{{"token", "renewed"}});
    EXPECT_EQ(renewed->toObject().value("subscriptions").toArray().size(), 1);

    // A successful delete answers with the subscriptions left, here none.
    const auto remaining = functions.call("deleteSubscriptionAndRequest", QJsonObject{{"token", "renewed"}, {"subscriptionId", mine}});
    ASSERT_TRUE(remaining.has_value());
    EXPECT_TRUE(remaining->toObject().value("subscriptions").toArray().isEmpty());

    // An oldToken that is not text, with no newToken, is refused.
    EXPECT_FALSE(functions.call("updateToken", QJsonObject{{"oldToken", 1}}).has_value());
    EXPECT_EQ(functions.call("noSuchFunction", QJsonObject{}).error().status, "NOT_FOUND");
}

TEST(PushGateway, KeepsATokenPerInstallationAndHandsMessagesToTheWaitingPoll)
{
    PushGateway gateway;
    const QString token = gateway.registerInstallation("install-1");
    // Registering the same installation again gives back its token.
    EXPECT_EQ(gateway.registerInstallation("install-1"), token);
    EXPECT_NE(gateway.registerInstallation("install-2"), token);

    // Nothing yet: the poll waits, and the next message sent goes to it.
    std::vector<std::optional<QJsonArray>> delivered;
    const auto keep = [&delivered](std::optional<QJsonArray> messages) { delivered.push_back(std::move(messages)); };
    // A poll that has to wait returns a nonzero id; one answered at once returns 0.
    EXPECT_NE(gateway.poll(token, "", keep), 0u);
    EXPECT_TRUE(delivered.empty());
    // The message goes straight into the waiting poll's callback, before send returns.
    gateway.send(token, QJsonObject{{"title", "New photos"}}, QJsonObject{{"k", "v"}});
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_TRUE(delivered[0].has_value());
    ASSERT_EQ(delivered[0]->size(), 1);
    const QString id = delivered[0]->first().toObject().value("id").toString();

    // A waiting message is delivered at once; received ones are dropped.
    gateway.send(token, QJsonObject{{"title", "More"}}, {});
    // An unknown token is answered at once with no value, which becomes delivered[1].
    EXPECT_EQ(gateway.poll("", "", keep), 0u) << "unknown token";
    // The first message was never acknowledged, so it comes again together with "More".
    EXPECT_EQ(gateway.poll(token, "", keep), 0u);
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_FALSE(delivered[1].has_value());
    EXPECT_EQ(delivered[2]->size(), 2);
    // A value one past the first message's id acknowledges both, so nothing is left and the poll
    // waits.
    const quint64 ended = gateway.poll(token, QString::number(id.toLongLong() + 1), keep);
    EXPECT_NE(ended, 0u) << "received messages are dropped";

    // An ended poll gets nothing; one waiting while its token is rotated learns the token is unknown.
    gateway.endPoll(ended);
    EXPECT_NE(gateway.poll(token, QString::number(id.toLongLong() + 1), keep), 0u);
    const auto rotated = gateway.rotate(token);
    ASSERT_TRUE(rotated.has_value());
    // Four entries, not five: rotation answered only the poll still waiting, not the one ended
    // before.
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_FALSE(delivered[3].has_value());
    EXPECT_EQ(gateway.poll(token, "", keep), 0u);
    EXPECT_FALSE(delivered.back().has_value());
    // Registering again returns the rotated token, so rotation replaced the installation's token.
    EXPECT_EQ(gateway.registerInstallation("install-1"), *rotated);
    // Sending to an unknown token yields no value.
    EXPECT_FALSE(gateway.send("unknown", {}, {}).has_value());
}

} // namespace
