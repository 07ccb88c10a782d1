// Subscribing, listing and deleting against the sample backend over loopback.

#include "CloudBackend.h"
#include "FakePushNotifications.h"
#include "backend/Errors.h"
#include "core/FirestoreService.h"
#include "core/SubscriptionsService.h"

#include <gtest/gtest.h>

using core::Subscription;
using core::SubscriptionsService;
using ListResult = base::Result<QList<Subscription>>;

namespace {

// Registers the sample backend as a global gtest environment, which takes ownership of it and sets
// it up before any test runs; assigning the result makes the registration happen during static
// initialization.
const auto* const cloud = ::testing::AddGlobalTestEnvironment(new cloudtest::CloudBackend);

class SubscriptionsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test fails at once when the backend environment reports it is not running.
        if (!cloudtest::CloudBackend::running)
            GTEST_FAIL() << "the sample backend did not start";
    }

    // Each service gets its own fake push source carrying the given token, together with a
    // core::FirestoreService, so two services act as two devices.
    std::shared_ptr<SubscriptionsService> serviceFor(const QString& token)
    {
        auto push = std::make_shared<FakePushNotifications>();
        push->currentToken = token;
        return std::make_shared<SubscriptionsService>(std::make_shared<core::FirestoreService>(), push);
    }

    static base::Result<void> subscribe(SubscriptionsService& service, const QString& title)
    {
        std::optional<base::Result<void>> result;
        // The year range and area values are fixed; only the title varies between calls.
        service.subscribe(title, 1826, 2000, 59.95, 30.4, 59.9, 30.3, 13.5, [&](base::Result<void> r) { result = r; });
        // The completion must not run before subscribe returns, so the result is collected by
        // cloudtest::await afterwards.
        EXPECT_FALSE(result.has_value()) << "the write completes later";
        return cloudtest::await(result);
    }

    static ListResult fetch(SubscriptionsService& service)
    {
        std::optional<ListResult> result;
        service.fetchSubscriptions([&](ListResult r) { result = std::move(r); });
        return cloudtest::await(result);
    }

    static ListResult remove(SubscriptionsService& service, const Subscription& subscription)
    {
        std::optional<ListResult> result;
        service.deleteSubscription(subscription, [&](ListResult r) { result = std::move(r); });
        return cloudtest::await(result);
    }
};

TEST_F(SubscriptionsEndToEnd, SubscribeListDeliverAndDeleteForOneDeviceOnly)
{
    // The token mixes characters with special meaning in URLs and JSON, plus a non-ASCII letter
    // and a quote, so it must survive encoding to the backend and back to match exactly.
    const QString mine = QStringLiteral("device-A:tok/with+odd?chars&=\u00e9\"");
    const QString theirs = QStringLiteral("device-B-token");
    auto service = serviceFor(mine);
    auto other = serviceFor(theirs);

    ASSERT_TRUE(subscribe(*service, QStringLiteral("Nevsky prospect, Saint Petersburg")).has_value());
    ASSERT_TRUE(subscribe(*other, QStringLiteral("Someone else's")).has_value());

    // The stored document holds exactly the eight keys, typed as the database protocol types them.
    QJsonObject fields;
    // Picks this device's document by its token among all stored subscriptions.
    for (const QJsonValue& document : cloudtest::storedSubscriptions()) {
        const QJsonObject candidate = document.toObject().value("fields").toObject();
        if (candidate.value("token").toObject().value("stringValue").toString() == mine)
            fields = candidate;
    }
    ASSERT_FALSE(fields.isEmpty());
    // QJsonObject keys come back sorted, so this compares against an alphabetical list of the
    // eight fields.
    EXPECT_EQ(fields.keys(), QStringList({"date", "list", "newCount", "params", "title", "token", "url", "v"}));
    // Integer fields arrive as strings inside integerValue, as the database protocol writes 64-bit
    // integers; an empty list is an arrayValue with no values key.
    EXPECT_EQ(fields.value("v").toObject(), QJsonObject({{"integerValue", "1"}}));
    EXPECT_EQ(fields.value("newCount").toObject(), QJsonObject({{"integerValue", "0"}}));
    EXPECT_EQ(fields.value("list").toObject(), QJsonObject({{"arrayValue", QJsonObject{}}}));
    EXPECT_TRUE(fields.value("date").toObject().value("doubleValue").isDouble());
    EXPECT_EQ(fields.value("url").toObject().value("stringValue").toString(), cloudtest::CloudBackend::baseUrl + "/api2");
    const QJsonObject params = fields.value("params").toObject().value("mapValue").toObject().value("fields").toObject();
    EXPECT_EQ(params.keys(), QStringList({"method", "params"}));
    EXPECT_TRUE(params.value("params").toObject().value("stringValue").toString().startsWith(QLatin1String(R"({"z":16,"localWork":true, )")));

    // The list holds this device's subscription only, dated when it was made.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto listed = fetch(*service);
    ASSERT_TRUE(listed.has_value()) << listed.error().localizedDescription().toStdString();
    ASSERT_EQ(listed->size(), 1);
    Subscription subscription = listed->first();
    EXPECT_EQ(subscription.token, mine);
    EXPECT_EQ(subscription.title, QStringLiteral("Nevsky prospect, Saint Petersburg"));
    // The date is allowed 60 seconds either side of the time taken before the fetch.
    EXPECT_LE(std::abs(subscription.date.toSecsSinceEpoch() - now), 60);
    EXPECT_TRUE(subscription.list.isEmpty());
    EXPECT_EQ(subscription.newCount, 0);
    EXPECT_TRUE(subscription.originalCount.has_value());

    // New photos in the area arrive in the list.
    const QJsonObject delivered = cloudtest::simulateNewPhotos(subscription.id, 2);
    ASSERT_EQ(delivered.value("delivered").toInt(), 2);
    listed = fetch(*service);
    ASSERT_TRUE(listed.has_value());
    subscription = listed->first();
    ASSERT_EQ(subscription.list.size(), 1);
    EXPECT_EQ(subscription.list.first().photos.size(), 2);
    EXPECT_EQ(subscription.newCount, 2);

    // Another device cannot delete it; its owner can, and gets the remaining list back.
    const auto refused = remove(*other, subscription);
    // The backend reports another device's delete as not found, and the error keeps the functions
    // domain and code.
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().domain(), backend::kFunctionsErrorDomain);
    EXPECT_EQ(refused.error().code(), int(backend::ErrorCode::NotFound));

    const auto remaining = remove(*service, subscription);
    ASSERT_TRUE(remaining.has_value()) << remaining.error().localizedDescription().toStdString();
    // The owner's delete answers with its own remaining subscriptions, now none, while the other
    // device's one survives.
    EXPECT_TRUE(remaining->isEmpty());
    const auto theirsLeft = fetch(*other);
    ASSERT_TRUE(theirsLeft.has_value());
    EXPECT_EQ(theirsLeft->size(), 1);
}

TEST_F(SubscriptionsEndToEnd, AFailingFunctionReachesTheCallerUnchanged)
{
    auto service = serviceFor(QStringLiteral("device-C"));
    // An admin endpoint makes the next single call of this function fail with UNAVAILABLE.
    cloudtest::request("POST", "/admin/v1/functions/getSubscriptionsByToken:failNext", {{"times", 1}, {"status", "UNAVAILABLE"}});
    const auto failed = fetch(*service);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().domain(), backend::kFunctionsErrorDomain);
    EXPECT_EQ(failed.error().code(), int(backend::ErrorCode::Unavailable));
    // The failure was limited to one call, so the retry succeeds with an empty list for this new
    // token.
    const auto again = fetch(*service);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->isEmpty());
}

TEST_F(SubscriptionsEndToEnd, AGoneServiceNeverCompletesAWellFormedReply)
{
    auto service = serviceFor(QStringLiteral("device-D"));
    bool called = false;
    service->fetchSubscriptions([&](ListResult) { called = true; });
    // Drops the only owner of the service while the fetch is in flight; the callback must not run
    // even after half a second.
    service.reset();
    testsupport::spin(std::chrono::milliseconds(500));
    EXPECT_FALSE(called);
}

} // namespace
