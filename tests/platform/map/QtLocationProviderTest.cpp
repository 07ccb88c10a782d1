/*
 * Checks QtLocationProvider on Qt's NMEA position plugin replaying a recorded walk, and with no
 * source at all. The activity type sets the update interval: other leaves it at 0, the source's
 * own pace, and each navigation, fitness or airborne type sets kNavigationInterval. Without a
 * source the type is still stored, but the interval is empty and no location arrives.
 */
#include "map/QtLocationProvider.h"

#include "TestSupport.h"
#include "reactive/DisposeBag.h"

#include <QGeoPositionInfoSource>

#include <gtest/gtest.h>

using map::QtLocationProvider;
using Activity = QtLocationProvider::ActivityType;

namespace {

// A position source that replays the walk of the location tests.
QGeoPositionInfoSource* walkSource()
{
    // Qt's nmea plugin reads the file named by the nmea.source parameter; createSource returns
    // null if the plugin cannot be loaded.
    return QGeoPositionInfoSource::createSource(
        QStringLiteral("nmea"), {{QStringLiteral("nmea.source"), QStringLiteral(YM_LOCATION_TEST_DATA "/walk.nmea")}},
        nullptr);
}

TEST(QtLocationProviderTest, TheActivityTypeSetsThePaceOfTheRunningSource)
{
    QtLocationProvider provider(walkSource());
    ASSERT_TRUE(provider.hasPositionSource()) << "Qt's NMEA position plugin is missing";
    EXPECT_EQ(provider.activityType(), Activity::other);
    EXPECT_EQ(provider.updateInterval(), std::chrono::milliseconds(0)) << "the source's own pace";

    std::optional<map::Location> last;
    rx::DisposeBag bag;
    provider.locations().subscribe(
        [&](const std::optional<map::Location>& location) {
            // Empty optionals are skipped, so last holds the most recent real fix.
            if (location)
                last = location;
        },
        bag);
    ASSERT_TRUE(testsupport::waitUntil([&] { return last.has_value(); })) << "the source runs";
    EXPECT_NEAR(last->coordinate.latitude, 59.94, 0.01);

    const struct {
        Activity type;
        std::chrono::milliseconds interval;
    } cases[] = {
        {Activity::otherNavigation, QtLocationProvider::kNavigationInterval},
        {Activity::other, std::chrono::milliseconds(0)},
        {Activity::automotiveNavigation, QtLocationProvider::kNavigationInterval},
        {Activity::fitness, QtLocationProvider::kNavigationInterval},
        {Activity::airborne, QtLocationProvider::kNavigationInterval},
    };
    for (const auto& c : cases) {
        provider.setActivityType(c.type);
        EXPECT_EQ(provider.activityType(), c.type);
        EXPECT_EQ(provider.updateInterval(), c.interval) << int(c.type);
    }
}

TEST(QtLocationProviderTest, WithoutASourceTheTypeIsKeptAndNothingComes)
{
    QtLocationProvider provider(nullptr);
    provider.setActivityType(Activity::otherNavigation);
    EXPECT_EQ(provider.activityType(), Activity::otherNavigation);
    EXPECT_FALSE(provider.updateInterval().has_value());
    int values = 0;
    rx::DisposeBag bag;
    provider.locations().subscribe([&](const std::optional<map::Location>& location) { values += location ? 1 : 0; }, bag);
    // 50 ms of event processing gives any stray emission a chance to arrive before the count is
    // checked.
    testsupport::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(values, 0);
}

} // namespace
