/*
 * Tests decoding of the subscription list reply. A full reply maps every field, and a single bad
 * subscription, photo or delivery fails the whole reply. Photos without exactly two geo numbers
 * are dropped rather than failing it. Equality compares deliveries by timestamp only and
 * subscriptions on every field. The subscription helper builds a complete object and patches
 * individual keys so each case changes one thing.
 */
#include "core/SubscriptionListResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using core::Subscription;
using core::SubscriptionListResponse;

namespace {

// One photo with every field set, inserted into the base subscription's single delivery.
const char* const kPhoto = R"({"cid":1,"file":"a/b.jpg","year":1900,"year2":1910,"title":"T","dir":"n","geo":[59.9,30.3]})";

// One subscription object with `patch` applied: keys set to a JSON text, or removed when the text is empty.
QJsonObject subscription(const QList<std::pair<QString, QString>>& patch = {})
{
    QJsonObject object = QJsonDocument::fromJson(QStringLiteral(R"({"id":"s1","params":{"method":"photo.getByBounds","params":"{}"},
        "token":"tok","url":"http://a/api2","v":1,"title":"Nevsky","date":1700000000.5,
        "list":[{"photos":[%1],"timestamp":1700000100}],"newCount":2,"originalCount":40})")
                                                         .arg(QLatin1String(kPhoto))
                                                         .toUtf8())
                             .object();
    for (const auto& [key, json] : patch) {
        // An empty text removes the key, which is how the tests model an absent field as opposed
        // to an explicit null.
        if (json.isEmpty())
            object.remove(key);
        else
            object.insert(key, QJsonDocument::fromJson(QStringLiteral("[%1]").arg(json).toUtf8()).array().first());
    }
    return object;
}

base::Result<SubscriptionListResponse> decode(const QJsonObject& reply)
{
    return SubscriptionListResponse::decode(reply);
}

TEST(SubscriptionDecoding, ReadsAFullReply)
{
    const auto response = decode({{"subscriptions", QJsonArray{subscription()}}, {"message", "ok"}});
    ASSERT_TRUE(response.has_value());
    ASSERT_EQ(response->subscriptions.size(), 1);
    const Subscription& s = response->subscriptions.first();
    EXPECT_EQ(s.id, QStringLiteral("s1"));
    EXPECT_EQ(s.params.method, QStringLiteral("photo.getByBounds"));
    EXPECT_EQ(s.token, QStringLiteral("tok"));
    EXPECT_EQ(s.v, core::SubscriptionVersion::v1);
    // The fractional date 1700000000.5 seconds becomes 1700000000500 milliseconds, so the half
    // second is kept.
    EXPECT_EQ(s.date, QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC)) << "seconds since 1970";
    ASSERT_EQ(s.list.size(), 1);
    EXPECT_EQ(s.list.first().timestamp, QDateTime::fromSecsSinceEpoch(1700000100, Qt::UTC));
    ASSERT_EQ(s.list.first().photos.size(), 1);
    EXPECT_EQ(s.list.first().photos.first().id, 1);
    // The file address is built from the relative path under /_p/a/.
    EXPECT_TRUE(s.list.first().photos.first().file.toString().endsWith(QLatin1String("/_p/a/a/b.jpg")));
    EXPECT_EQ(s.newCount, 2);
    EXPECT_EQ(s.originalCount, 40);
    EXPECT_EQ(response->message, QStringLiteral("ok"));

    // 4294967296 is 2^32, one past the largest unsigned 32-bit value, so decoding must not
    // truncate it.
    const auto large = Subscription::decode(subscription({{"newCount", "4294967296"}}));
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->newCount, Q_INT64_C(4294967296)) << "counts are 64-bit whole numbers";
}

TEST(SubscriptionDecoding, RepliesSucceedOrFailAsAWhole)
{
    struct Row {
        const char* name;
        QJsonObject reply;
        bool success;
        qsizetype count;
    };
    // Absent and null counts and counts beyond 32 bits decode, whereas a fractional or text count
    // fails; the title row fails although its first subscription is valid, so one bad entry
    // rejects the reply.
    const Row rows[] = {
        {"empty list", {{"subscriptions", QJsonArray{}}}, true, 0},
        {"empty list with a message", {{"subscriptions", QJsonArray{}}, {"message", "nothing"}}, true, 0},
        {"no counts", {{"subscriptions", QJsonArray{subscription({{"newCount", ""}, {"originalCount", ""}})}}}, true, 1},
        {"null counts", {{"subscriptions", QJsonArray{subscription({{"newCount", "null"}, {"originalCount", "null"}})}}}, true, 1},
        {"counts beyond 32 bits", {{"subscriptions", QJsonArray{subscription({{"newCount", "4294967296"}, {"originalCount", "3000000000"}})}}}, true, 1},
        {"a fractional count", {{"subscriptions", QJsonArray{subscription({{"newCount", "2.5"}})}}}, false, 0},
        {"no subscriptions key", {{"message", "x"}}, false, 0},
        {"subscriptions not an array", {{"subscriptions", QJsonObject{}}}, false, 0},
        {"a subscription without a title", {{"subscriptions", QJsonArray{subscription(), subscription({{"title", ""}})}}}, false, 0},
        {"version 2", {{"subscriptions", QJsonArray{subscription({{"v", "2"}})}}}, false, 0},
        {"date as a text", {{"subscriptions", QJsonArray{subscription({{"date", "\"2023-11-14\""}})}}}, false, 0},
        {"count as a text", {{"subscriptions", QJsonArray{subscription({{"newCount", "\"2\""}})}}}, false, 0},
        {"id as a number", {{"subscriptions", QJsonArray{subscription({{"id", "7"}})}}}, false, 0},
        {"params without method", {{"subscriptions", QJsonArray{subscription({{"params", R"({"params":"{}"})"}})}}}, false, 0},
        {"a photo without cid", {{"subscriptions", QJsonArray{subscription({{"list", R"([{"photos":[{"file":"x","year":1,"year2":2,"title":"t"}],"timestamp":1}])"}})}}}, false, 0},
        {"a delivery without timestamp", {{"subscriptions", QJsonArray{subscription({{"list", R"([{"photos":[]}])"}})}}}, false, 0},
        {"message of another type", {{"subscriptions", QJsonArray{}}, {"message", 5}}, false, 0},
    };
    // Failures are also required to carry a non-empty user-facing description.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto response = decode(row.reply);
        ASSERT_EQ(response.has_value(), row.success);
        if (row.success)
            EXPECT_EQ(response->subscriptions.size(), row.count);
        else
            EXPECT_FALSE(response.error().localizedDescription().isEmpty());
    }
}

TEST(SubscriptionDecoding, KeepsOnlyPhotosWithExactlyTwoGeoNumbers)
{
    // cid 1 and cid 2 have one and three geo numbers and cid 3 has none, so only cid 4 survives;
    // the empty second delivery is kept.
    const QString list = QStringLiteral(R"([{"photos":[
        {"cid":1,"file":"a","year":1,"year2":2,"title":"one","geo":[59.9]},
        {"cid":2,"file":"b","year":1,"year2":2,"title":"three","geo":[59.9,30.3,0]},
        {"cid":3,"file":"c","year":1,"year2":2,"title":"none"},
        {"cid":4,"file":"d","year":1,"year2":2,"title":"two","dir":"se","geo":[59.9,30.3]}],"timestamp":5},
        {"photos":[],"timestamp":6}])");
    const auto response = decode({{"subscriptions", QJsonArray{subscription({{"list", list}})}}});
    ASSERT_TRUE(response.has_value());
    const auto& deliveries = response->subscriptions.first().list;
    ASSERT_EQ(deliveries.size(), 2);
    ASSERT_EQ(deliveries[0].photos.size(), 1);
    EXPECT_EQ(deliveries[0].photos.first().id, 4);
    // Its dir "se" decodes to unknown.
    EXPECT_EQ(deliveries[0].photos.first().direction, core::ShotDirection::unknown);
    EXPECT_TRUE(deliveries[1].photos.isEmpty());
}

TEST(SubscriptionDecoding, DeliveriesAreTheSameByTimestampAloneAndSubscriptionsByAllFields)
{
    const QString photoA = QLatin1String(kPhoto);
    // photoB differs from photoA only in its cid, 9 instead of 1.
    const QString photoB = QString(photoA).replace(QLatin1String("\"cid\":1"), QLatin1String("\"cid\":9"));
    const auto first = Subscription::decode(subscription({{"list", QStringLiteral(R"([{"photos":[%1],"timestamp":7}])").arg(photoA)}}));
    const auto second = Subscription::decode(subscription({{"list", QStringLiteral(R"([{"photos":[%1],"timestamp":7}])").arg(photoB)}}));
    ASSERT_TRUE(first && second);
    // The deliveries share timestamp 7, so they are equal although their photos differ, and the
    // subscriptions, equal in every other field, are equal too.
    EXPECT_EQ(first->list.first(), second->list.first());
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(qHash(*first), qHash(*second));
    // Equal values must hash alike, so the set keeps one of the two.
    EXPECT_EQ(QSet<Subscription>({*first, *second}).size(), 1);

    const auto noCount = Subscription::decode(subscription({{"newCount", ""}}));
    const auto zeroCount = Subscription::decode(subscription({{"newCount", "0"}}));
    // Changing only the title must make the subscriptions unequal.
    const auto retitled = Subscription::decode(subscription({{"title", "\"Other\""}}));
    ASSERT_TRUE(noCount && zeroCount && retitled);
    EXPECT_NE(*noCount, *zeroCount) << "an absent count differs from any number";
    EXPECT_NE(*first, *retitled);
}

} // namespace
