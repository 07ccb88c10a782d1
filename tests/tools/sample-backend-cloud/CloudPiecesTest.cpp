#include "samplebackend/CloudFunctions.h"
#include "samplebackend/DocumentStore.h"
#include "samplebackend/FirestoreValue.h"
#include "samplebackend/PushGateway.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace samplebackend;

namespace {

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
    EXPECT_FALSE(DocumentStore(broken.fileName()).loadError().isEmpty());
}

TEST(CloudFunctions, AnswerEachDeviceWithItsOwnSubscriptionsOnly)
{
    DocumentStore store;
    const Dataset dataset(500);
    CloudFunctions functions(store, dataset);
    const QString mine = store.add("subscriptions", subscriptionFields("mine"))->id;
    const QString theirs = store.add("subscriptions", subscriptionFields("theirs"))->id;
    store.add("subscriptions", typedFields(QJsonObject{{"token", "mine"}})); // not a subscription's shape

    auto listed = functions.call("getSubscriptionsByToken", QJsonObject{{"token", "mine"}});
    ASSERT_TRUE(listed.has_value());
    const QJsonArray subscriptions = listed->toObject().value("subscriptions").toArray();
    ASSERT_EQ(subscriptions.size(), 1);
    EXPECT_EQ(subscriptions[0].toObject().value("id").toString(), mine);
    EXPECT_EQ(subscriptions[0].toObject().value("date").toDouble(), 1700000000.5);
    EXPECT_TRUE(subscriptions[0].toObject().value("originalCount").isDouble());

    const auto refused = functions.call("deleteSubscriptionAndRequest", QJsonObject{{"token", "mine"}, {"subscriptionId", theirs}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().status, "NOT_FOUND");
    EXPECT_TRUE(store.document("subscriptions", theirs).has_value());

    ASSERT_TRUE(functions.call("updateToken", QJsonObject{{"oldToken", "mine"}, {"newToken", "renewed"}}).has_value());
    const auto renewed = functions.call("getSubscriptionsByToken", QJsonObject{{"token", "renewed"}});
    EXPECT_EQ(renewed->toObject().value("subscriptions").toArray().size(), 1);

    const auto remaining = functions.call("deleteSubscriptionAndRequest", QJsonObject{{"token", "renewed"}, {"subscriptionId", mine}});
    ASSERT_TRUE(remaining.has_value());
    EXPECT_TRUE(remaining->toObject().value("subscriptions").toArray().isEmpty());

    EXPECT_FALSE(functions.call("updateToken", QJsonObject{{"oldToken", 1}}).has_value());
    EXPECT_EQ(functions.call("noSuchFunction", QJsonObject{}).error().status, "NOT_FOUND");
}

TEST(PushGateway, KeepsATokenPerInstallationAndHandsMessagesToTheWaitingPoll)
{
    PushGateway gateway;
    const QString token = gateway.registerInstallation("install-1");
    EXPECT_EQ(gateway.registerInstallation("install-1"), token);
    EXPECT_NE(gateway.registerInstallation("install-2"), token);

    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gateway.send(token, QJsonObject{{"title", "New photos"}}, QJsonObject{{"k", "v"}});
    });
    const auto start = std::chrono::steady_clock::now();
    const auto messages = gateway.poll(token, "", std::chrono::seconds(5), [] { return false; });
    sender.join();
    ASSERT_TRUE(messages.has_value());
    ASSERT_EQ(messages->size(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const QString id = messages->first().toObject().value("id").toString();
    EXPECT_TRUE(gateway.poll(token, id, std::chrono::milliseconds(50), [] { return false; })->isEmpty()) << "received messages are dropped";

    const auto rotated = gateway.rotate(token);
    ASSERT_TRUE(rotated.has_value());
    EXPECT_FALSE(gateway.poll(token, "", std::chrono::milliseconds(10), [] { return false; }).has_value());
    EXPECT_EQ(gateway.registerInstallation("install-1"), *rotated);
    EXPECT_FALSE(gateway.send("unknown", {}, {}).has_value());
}

} // namespace
