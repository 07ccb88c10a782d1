/*
 * Tests that the push processor turns a notification payload into a replayed event. A payload of
 * the new-photos type whose photo list decodes publishes an event carrying those photos. Every
 * other payload publishes nothing and leaves the previous event in place. The helpers build
 * payload maps, read the current event by subscribing and disposing at once, and pull the photo
 * list out of the event's type-erased data.
 */
#include "core/PhotoItem.h"
#include "core/Push/PushProcessorService.h"

#include <gtest/gtest.h>

using core::NotificationEvent;
using core::NotificationType;
using core::Photo;
using core::PushProcessorService;

namespace {

// An invalid QVariant leaves its key out entirely, so passing {} builds a payload that lacks that
// field rather than one holding an empty value.
QVariantMap payload(const QVariant& type, const QVariant& newPhotos)
{
    QVariantMap userInfo;
    if (type.isValid())
        userInfo.insert(QStringLiteral("notificationType"), type);
    if (newPhotos.isValid())
        userInfo.insert(QStringLiteral("newPhotos"), newPhotos);
    return userInfo;
}

// Three photos, of which the middle one has a single geo number and is expected to be dropped, so
// decoding keeps cids 11 and 13.
const QString kTwoPhotos = QStringLiteral(R"([
    {"cid":11,"file":"a/b.jpg","year":1900,"year2":1910,"title":"Bridge","dir":"es","geo":[59.93,30.33]},
    {"cid":12,"file":"c/d.jpg","year":1950,"year2":1950,"title":"Square","geo":[59.9]},
    {"cid":13,"file":"e/f.jpg","year":1960,"year2":1961,"title":"Street","dir":"se","geo":[55.75,37.61]}])");

// The latest value the processor replays to a new subscriber.
PushProcessorService::Event latest(const PushProcessorService& processor)
{
    // Stays empty unless the subscription callback runs before subscribe returns, so this relies
    // on the processor replaying its latest value synchronously to each new subscriber.
    PushProcessorService::Event seen;
    auto subscription = processor.event().subscribe([&](const PushProcessorService::Event& event) { seen = event; });
    subscription.dispose();
    return seen;
}

QList<Photo> photosOf(const PushProcessorService::Event& event)
{
    // std::any_cast throws std::bad_any_cast unless the data holds exactly a QList<Photo>;
    // dereferencing an empty event is undefined, so check has_value first.
    return std::any_cast<QList<Photo>>(event->data);
}

TEST(PushProcessor, ANewPhotosPayloadPublishesItsPhotosWithTwoGeoNumbers)
{
    PushProcessorService processor;
    EXPECT_FALSE(latest(processor).has_value()) << "nothing before the first tap";

    processor.process(payload(QStringLiteral("new_photos_subscription"), kTwoPhotos));
    const auto event = latest(processor);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->type, NotificationType::newPhotos);
    const QList<Photo> photos = photosOf(event);
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos[0].id, 11);
    // Expected mappings from the payload: dir "es" becomes eastSouth, and the thumb address is
    // built from the file path under /_p/h/.
    EXPECT_EQ(photos[0].direction, core::ShotDirection::eastSouth);
    EXPECT_EQ(photos[0].location, (core::Coordinate2D{59.93, 30.33}));
    EXPECT_TRUE(photos[0].thumb.toString().endsWith(QLatin1String("/_p/h/a/b.jpg")));
    EXPECT_EQ(photos[1].id, 13);
    EXPECT_EQ(photos[1].direction, core::ShotDirection::unknown);

    // A later subscriber still receives it.
    EXPECT_EQ(photosOf(latest(processor)).size(), 2);

    // An empty JSON array is a valid list, so it replaces the earlier two-photo event rather than
    // being ignored.
    processor.process(payload(QStringLiteral("new_photos_subscription"), QStringLiteral("[]")));
    ASSERT_TRUE(latest(processor).has_value());
    EXPECT_TRUE(photosOf(latest(processor)).isEmpty()) << "an empty list is still an event";
}

TEST(PushProcessor, OtherPayloadsPublishNothingAndKeepTheEarlierEvent)
{
    struct Row {
        const char* name;
        QVariantMap userInfo;
    };
    // Each row breaks one requirement; a photo lacking cid or with a text cid rejects the whole
    // payload, whereas a photo with one geo number is only dropped.
    const Row rows[] = {
        {"no type", payload({}, kTwoPhotos)},
        {"another type", payload(QStringLiteral("promo"), kTwoPhotos)},
        {"type not a text", payload(7, kTwoPhotos)},
        {"type of another case", payload(QStringLiteral("NEW_PHOTOS_SUBSCRIPTION"), kTwoPhotos)},
        {"no photos", payload(QStringLiteral("new_photos_subscription"), {})},
        {"photos not a text", payload(QStringLiteral("new_photos_subscription"), QVariantList{})},
        {"photos not JSON", payload(QStringLiteral("new_photos_subscription"), QStringLiteral("[{"))},
        {"photos an object", payload(QStringLiteral("new_photos_subscription"), QStringLiteral(R"({"cid":1})"))},
        {"a photo without cid", payload(QStringLiteral("new_photos_subscription"),
                                        QStringLiteral(R"([{"file":"x","year":1,"year2":2,"title":"t","geo":[1,2]}])"))},
        {"cid as a text", payload(QStringLiteral("new_photos_subscription"),
                                  QStringLiteral(R"([{"cid":"1","file":"x","year":1,"year2":2,"title":"t","geo":[1,2]}])"))},
    };
    PushProcessorService processor;
    // Seeds a two-photo event so each rejected payload can be checked against it; the counting
    // subscription then sees one call for the replay.
    processor.process(payload(QStringLiteral("new_photos_subscription"), kTwoPhotos));
    int published = 0;
    auto subscription = processor.event().subscribe([&](const PushProcessorService::Event&) { ++published; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        processor.process(row.userInfo);
        EXPECT_EQ(published, 1) << "only the replayed event";
        EXPECT_EQ(photosOf(latest(processor)).size(), 2);
    }
    subscription.dispose();
}

} // namespace
