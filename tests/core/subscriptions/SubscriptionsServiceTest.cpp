/*
 * Checks the subscriptions service against fakes. It covers the static helpers that build the
 * parameters text and the stored document, the decoding of callable replies into a subscription
 * list, and the operations that read the push token and write through the recording store.
 * Operation tests share a fixture that wires a FakePushNotifications and a RecordingFirestore into
 * a fresh service, then set the fake's token or reason or the store's answer before calling.
 * Results are read straight after each call, with no event loop, since in these cases the callback
 * fires before the call returns.
 */
#include "FakePushNotifications.h"
#include "core/Config/BuildSettings.h"
#include "core/SubscriptionsService.h"

#include <QDateTime>

#include "core/SubscriptionListResponse.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using core::SubscriptionsService;

namespace {

// The zoom sent is round(zoom) + 2, so 13.5 rounds to 14 and gives 16. The box becomes a closed
// ring in longitude, latitude order: it starts at (30.4, 59.95) from the first corner, goes
// through (30.3, 59.95), (30.3, 59.9) and (30.4, 59.9), then repeats the first point.
TEST(SubscriptionParams, ZoomIsRoundedPlusTwoAndLocalWorkIsAlwaysTrue)
{
    EXPECT_EQ(SubscriptionsService::paramsText(1826, 2000, 59.95, 30.4, 59.9, 30.3, 13.5),
              QStringLiteral(R"({"z":16,"localWork":true, "geometry":{"type":"Polygon", "coordinates":[[[30.4, 59.95], [30.3, 59.95], [30.3, 59.9], [30.4, 59.9], [30.4, 59.95]]]},"year":1826,"year2":2000})"));
    struct Row {
        double zoom;
        const char* head;
    };
    // Only the head and tail of the text are compared for these rows. -0.5 rounds away from zero
    // to -1 and gives 1, 16.5 rounds to 17 and gives 19, and a zoom of 20 still gives 22.
    const Row rows[] = {
        {13.4, R"({"z":15,"localWork":true, )"},
        {-0.5, R"({"z":1,"localWork":true, )"},
        {16.5, R"({"z":19,"localWork":true, )"},
        {20.0, R"({"z":22,"localWork":true, )"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zoom);
        const auto text = SubscriptionsService::paramsText(1900, 1950, 1, 2, 0, 1, row.zoom);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->startsWith(QLatin1String(row.head))) << text->toStdString();
        EXPECT_TRUE(text->endsWith(QLatin1String(R"("year":1900,"year2":1950})")));
    }
}

// paramsText answers an empty optional rather than text when the zoom is NaN, infinite or 2^63, or
// when a box value is NaN or infinite, so its result must be checked before a document is built
// from it.
TEST(SubscriptionParams, AZoomOrBoxThatCannotMakeARequestGivesNothing)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(SubscriptionsService::paramsText(1826, 2000, 1, 1, 0, 0, nan));
    EXPECT_FALSE(SubscriptionsService::paramsText(1826, 2000, 1, 1, 0, 0, inf));
    // 2^63 is finite, so this zoom is refused for its size, not for being infinite.
    EXPECT_FALSE(SubscriptionsService::paramsText(1826, 2000, 1, 1, 0, 0, 0x1.0p63));
    EXPECT_FALSE(SubscriptionsService::paramsText(1826, 2000, nan, 1, 0, 0, 12));
    // The -inf sits in the second corner's longitude, so corners past the first are checked too.
    EXPECT_FALSE(SubscriptionsService::paramsText(1826, 2000, 1, 1, 0, -inf, 12));
}

// document builds the map that subscribe stores. QVariantMap keeps its keys sorted, so keys()
// comes back in alphabetical order whatever the insertion order was.
TEST(SubscriptionDocument, HasExactlyTheEightKeys)
{
    const QVariantMap document = SubscriptionsService::document(QStringLiteral("Title"), QStringLiteral("tok"), QStringLiteral("{}"), 17.25);
    EXPECT_EQ(document.keys(), QStringList({"date", "list", "newCount", "params", "title", "token", "url", "v"}));
    EXPECT_EQ(document.value("title").toString(), QStringLiteral("Title"));
    // The types are pinned as well as the values, because the store encodes a double and an int as
    // different field kinds. date must stay a Double, and v and newCount must stay Int.
    EXPECT_EQ(document.value("date").metaType().id(), QMetaType::Double);
    EXPECT_EQ(document.value("date").toDouble(), 17.25);
    EXPECT_EQ(document.value("url").toString(), core::BuildSettings::archiveBaseAddress() + QStringLiteral("/api2"));
    EXPECT_EQ(document.value("token").toString(), QStringLiteral("tok"));
    // params pairs the method name with the parameters text, which is kept as a plain string and
    // not parsed.
    EXPECT_EQ(document.value("params").toMap(),
              QVariantMap({{"method", QStringLiteral("photo.getByBounds")}, {"params", QStringLiteral("{}")}}));
    EXPECT_EQ(document.value("v").metaType().id(), QMetaType::Int);
    EXPECT_EQ(document.value("v").toInt(), 1);
    EXPECT_EQ(document.value("newCount").metaType().id(), QMetaType::Int);
    EXPECT_EQ(document.value("newCount").toInt(), 0);
    EXPECT_EQ(document.value("list").toList(), QVariantList());
}

// gtest builds a new fixture for each test, so every test starts with its own fakes and an empty
// write record.
class SubscriptionsServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakePushNotifications> push = std::make_shared<FakePushNotifications>();
    std::shared_ptr<RecordingFirestore> firestore = std::make_shared<RecordingFirestore>();
    std::shared_ptr<SubscriptionsService> service = std::make_shared<SubscriptionsService>(firestore, push);
};

// With no token and no reason set, each operation calls back synchronously with missingToken and
// never reaches the store.
TEST_F(SubscriptionsServiceTest, WithoutATokenEveryOperationFailsAtOnceAndNothingIsWritten)
{
    std::optional<base::Result<void>> subscribed;
    service->subscribe(QStringLiteral("t"), 1826, 2000, 1, 1, 0, 0, 12, [&](base::Result<void> r) { subscribed = r; });
    ASSERT_TRUE(subscribed.has_value()) << "completed before returning";
    ASSERT_FALSE(subscribed->has_value());
    EXPECT_TRUE(subscribed->error().is(SubscriptionsService::Errors::kDomain, SubscriptionsService::Errors::missingToken));
    EXPECT_EQ(subscribed->error().localizedDescription(), QStringLiteral("Push notifications are prohibited. Change the settings "));

    std::optional<base::Result<QList<core::Subscription>>> fetched;
    service->fetchSubscriptions([&](base::Result<QList<core::Subscription>> r) { fetched = r; });
    ASSERT_TRUE(fetched.has_value());
    EXPECT_TRUE(fetched->error().is(SubscriptionsService::Errors::kDomain, SubscriptionsService::Errors::missingToken));

    std::optional<base::Result<QList<core::Subscription>>> deleted;
    service->deleteSubscription(core::Subscription{}, [&](base::Result<QList<core::Subscription>> r) { deleted = r; });
    ASSERT_TRUE(deleted.has_value());
    EXPECT_TRUE(deleted->error().is(SubscriptionsService::Errors::kDomain, SubscriptionsService::Errors::missingToken));

    EXPECT_TRUE(firestore->writes.isEmpty());
}

// When the push fake carries a reason, each operation hands back that very error instead of
// missingToken.
TEST_F(SubscriptionsServiceTest, WithoutATokenForAnotherReasonThanARefusalEveryOperationFailsWithThatReason)
{
    // Only a refused permission is "prohibited"; a failed or unfinished registration says so.
    push->reason = base::Error(QStringLiteral("push"), 2, QStringLiteral("Push notifications are not available. Why"));
    std::optional<base::Result<void>> subscribed;
    service->subscribe(QStringLiteral("t"), 1826, 2000, 1, 1, 0, 0, 12, [&](base::Result<void> r) { subscribed = r; });
    std::optional<base::Result<QList<core::Subscription>>> fetched;
    service->fetchSubscriptions([&](base::Result<QList<core::Subscription>> r) { fetched = r; });
    std::optional<base::Result<QList<core::Subscription>>> deleted;
    service->deleteSubscription(core::Subscription{}, [&](base::Result<QList<core::Subscription>> r) { deleted = r; });
    ASSERT_TRUE(subscribed && fetched && deleted) << "each completed before returning";
    EXPECT_EQ(subscribed->error(), *push->reason);
    EXPECT_EQ(fetched->error(), *push->reason);
    EXPECT_EQ(deleted->error(), *push->reason);
    EXPECT_TRUE(firestore->writes.isEmpty());
}

// The token is stored exactly as given, including its quote, slash, query characters and non-ASCII
// letter. date is in seconds since the epoch with a fraction, and must fall between two clock
// readings taken around the call.
TEST_F(SubscriptionsServiceTest, SubscribingWritesOneDocumentWithTheTokenAndTheMomentOfTheCall)
{
    push->currentToken = QStringLiteral("tok\"en/with?odd&chars=\u00e9");
    // Milliseconds divided by 1000 give the same seconds-with-fraction scale the service writes,
    // so the two readings bracket date.
    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    std::optional<base::Result<void>> subscribed;
    service->subscribe(QStringLiteral("Nevsky prospect"), 1900, 1950, 59.95, 30.4, 59.9, 30.3, 13.5,
                       [&](base::Result<void> r) { subscribed = r; });
    const double after = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    ASSERT_TRUE(subscribed.has_value());
    EXPECT_TRUE(subscribed->has_value());
    ASSERT_EQ(firestore->writes.size(), 1);
    EXPECT_EQ(firestore->writes.first().collection, QStringLiteral("subscriptions"));
    const QVariantMap data = firestore->writes.first().data;
    EXPECT_EQ(data.value("token").toString(), *push->currentToken);
    EXPECT_EQ(data.value("title").toString(), QStringLiteral("Nevsky prospect"));
    EXPECT_GE(data.value("date").toDouble(), before);
    EXPECT_LE(data.value("date").toDouble(), after);
    // The stored parameters text must equal what paramsText builds from the same arguments.
    EXPECT_EQ(data.value("params").toMap().value("params").toString(),
              SubscriptionsService::paramsText(1900, 1950, 59.95, 30.4, 59.9, 30.3, 13.5).value());
}

// A failed store write comes back as the store's own error. An area that paramsText refuses fails
// with invalidArea and writes nothing.
TEST_F(SubscriptionsServiceTest, AFailedWriteOrAnUnusableAreaIsReported)
{
    push->currentToken = QStringLiteral("tok");
    const base::Error refused(QStringLiteral("backend.firestore"), 7, QStringLiteral("Missing or insufficient permissions."));
    firestore->answer = base::failure(refused);
    std::optional<base::Result<void>> subscribed;
    service->subscribe(QStringLiteral("t"), 1826, 2000, 1, 1, 0, 0, 12, [&](base::Result<void> r) { subscribed = r; });
    ASSERT_TRUE(subscribed.has_value());
    ASSERT_FALSE(subscribed->has_value());
    EXPECT_EQ(subscribed->error(), refused);

    // Clearing the first result ensures that the value checked next comes from the second call's
    // callback.
    subscribed.reset();
    service->subscribe(QStringLiteral("t"), 1826, 2000, 1, 1, 0, 0, std::nan(""), [&](base::Result<void> r) { subscribed = r; });
    ASSERT_TRUE(subscribed.has_value());
    ASSERT_FALSE(subscribed->has_value());
    EXPECT_TRUE(subscribed->error().is(SubscriptionsService::Errors::kDomain, SubscriptionsService::Errors::invalidArea));
    // The one recorded write is the refused first attempt; the NaN zoom adds none.
    EXPECT_EQ(firestore->writes.size(), 1) << "nothing written for the unusable area";
}

// subscriptions turns a callable reply into a list. A call error passes through as it is, and
// null, array or text data gives unknownError. An object that does not decode gives an error in
// the list response's decoding domain, and an object holding a subscriptions array gives the list,
// here empty.
TEST(SubscriptionReplies, EachShapeEndsAsTheListOrTheRightError)
{
    const base::Error callError(QStringLiteral("backend.functions"), 14, QStringLiteral("unavailable"));
    const QJsonObject good{{"subscriptions", QJsonArray{}}};
    struct Row {
        const char* name;
        base::Result<backend::HTTPSCallableResult> reply;
        std::optional<base::Error> error; // nothing: success
        bool decodingError;
    };
    const Row rows[] = {
        {"call error", base::failure(callError), callError, false},
        {"no data", backend::HTTPSCallableResult{QJsonValue::Null}, SubscriptionsService::Errors::make(SubscriptionsService::Errors::unknownError), false},
        {"array data", backend::HTTPSCallableResult{QJsonArray{good}}, SubscriptionsService::Errors::make(SubscriptionsService::Errors::unknownError), false},
        {"text data", backend::HTTPSCallableResult{QStringLiteral("ok")}, SubscriptionsService::Errors::make(SubscriptionsService::Errors::unknownError), false},
        {"object of the wrong shape", backend::HTTPSCallableResult{QJsonObject{{"subs", 1}}}, std::nullopt, true},
        {"good", backend::HTTPSCallableResult{good}, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = SubscriptionsService::subscriptions(row.reply);
        // Only the domain of the decoding error is pinned, since its code and text come from the
        // decoder.
        if (row.decodingError) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().domain(), core::SubscriptionListResponse::kDecodingErrorDomain);
        } else if (row.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *row.error);
        } else {
            ASSERT_TRUE(result.has_value());
            EXPECT_TRUE(result->isEmpty());
        }
    }
    EXPECT_EQ(SubscriptionsService::Errors::make(SubscriptionsService::Errors::unknownError).localizedDescription(),
              QStringLiteral("Unknown error. try again later"));
}

} // namespace
