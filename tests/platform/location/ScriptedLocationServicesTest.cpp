/*
 * Tests for ScriptedLocationServices, a test double whose status is given to its constructor. A
 * scripted failure for watchLocations, or a scripted request result with a list of status changes,
 * can be set up front. Location updates are pushed by hand to every open watch, and each public
 * call is counted. Unlike PositioningLocationServices, a request completes before
 * requestWhenInUseAuthorization returns. Watches are AsyncStreams that end with finish…Watches()
 * or when the services are destroyed.
 */
#include "location/Errors.h"
#include "location/ScriptedLocationServices.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using location::AuthorizationStatus;
using location::LocationUpdate;
using location::ScriptedLocationServices;

namespace {

// A base::Error with domain "test", code 7 and message "offline", compared with == against the
// errors that come back.
const base::Error kOffline(QStringLiteral("test"), 7, QStringLiteral("offline"));

template <class T>
std::vector<T> drain(location::AsyncStream<T>& stream)
{
    std::vector<T> values;
    // Waits at most 1 s per value, so draining a stream that was never ended stops after a second
    // of silence instead of hanging.
    while (auto value = stream.next(1s))
        values.push_back(*value);
    return values;
}

} // namespace

TEST(ScriptedLocationServices, WatchingLocationsNeedsAnAuthorizedStatus)
{
    struct Case {
        AuthorizationStatus status;
        bool watches;
    };
    // Only the two Authorized statuses allow a watch; Unknown is refused like the others, with
    // NotAuthorized.
    const Case cases[] = {
        {AuthorizationStatus::NotDetermined, false}, {AuthorizationStatus::Restricted, false},
        {AuthorizationStatus::Denied, false},        {AuthorizationStatus::AuthorizedAlways, true},
        {AuthorizationStatus::AuthorizedWhenInUse, true}, {AuthorizationStatus::Unknown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(location::toString(c.status).toStdString());
        ScriptedLocationServices services(c.status);
        EXPECT_EQ(services.authorizationStatus(), c.status);
        const auto watch = services.watchLocations();
        EXPECT_EQ(watch.has_value(), c.watches);
        if (!watch) {
            EXPECT_TRUE(watch.error().is(location::kErrorDomain, static_cast<int>(location::ErrorCode::NotAuthorized)));
        }
        // The one counted authorizationStatus call is the test's own, at 882, so watchLocations
        // checks the status without adding to this count.
        EXPECT_EQ(services.watchLocationsCalls(), 1);
        EXPECT_EQ(services.authorizationStatusCalls(), 1);
    }
}

TEST(ScriptedLocationServices, ScriptedFailureOfWatchLocationsComesFirst)
{
    ScriptedLocationServices services(AuthorizationStatus::AuthorizedWhenInUse);
    // A scripted failure comes first even though the status is authorized; setting std::nullopt
    // lets the next watch open. Both attempts are counted.
    services.setWatchLocationsFailure(kOffline);
    const auto failed = services.watchLocations();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), kOffline);
    services.setWatchLocationsFailure(std::nullopt);
    EXPECT_TRUE(services.watchLocations().has_value());
    EXPECT_EQ(services.watchLocationsCalls(), 2);
}

TEST(ScriptedLocationServices, RequestCompletesThenAppliesTheScriptedChanges)
{
    ScriptedLocationServices services;
    const auto watch = services.watchAuthorization();
    // The empty first argument is a success result. The completion runs synchronously, before any
    // change, so it still sees NotDetermined. The changes are then applied in order, each yielded
    // on the watch, and the last one becomes the status.
    services.setRequestResult({}, {AuthorizationStatus::Denied, AuthorizationStatus::AuthorizedWhenInUse});

    std::optional<base::Result<void>> answer;
    AuthorizationStatus statusInCompletion = AuthorizationStatus::Unknown;
    services.requestWhenInUseAuthorization([&](base::Result<void> result) {
        answer = result;
        statusInCompletion = services.authorizationStatus();
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->has_value());
    EXPECT_EQ(statusInCompletion, AuthorizationStatus::NotDetermined);
    EXPECT_EQ(services.authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    // Finishing the watches ends the stream, so drain() returns as soon as the buffered changes
    // are read.
    services.finishAuthorizationWatches();
    EXPECT_EQ(drain(*watch), (std::vector{AuthorizationStatus::Denied, AuthorizationStatus::AuthorizedWhenInUse}));
    EXPECT_EQ(services.requestCalls(), 1);
    EXPECT_EQ(services.watchAuthorizationCalls(), 1);
}

TEST(ScriptedLocationServices, RequestCanFail)
{
    ScriptedLocationServices services;
    // A failed request leaves the status as it was.
    services.setRequestResult(base::failure(kOffline));
    std::optional<base::Result<void>> answer;
    services.requestWhenInUseAuthorization([&](base::Result<void> result) { answer = result; });
    ASSERT_TRUE(answer && !answer->has_value());
    EXPECT_EQ(answer->error(), kOffline);
    EXPECT_EQ(services.authorizationStatus(), AuthorizationStatus::NotDetermined);
}

TEST(ScriptedLocationServices, AuthorizationWatchYieldsOnlyLaterChanges)
{
    ScriptedLocationServices services(AuthorizationStatus::Denied);
    // changeAuthorization yields only to watches already open, and setAuthorizationStatus changes
    // the status without yielding, so the watch sees AuthorizedAlways alone.
    services.changeAuthorization(AuthorizationStatus::Restricted); // before anybody watches
    const auto watch = services.watchAuthorization();
    EXPECT_EQ(watch->next(20ms), std::nullopt);
    services.setAuthorizationStatus(AuthorizationStatus::NotDetermined); // silent
    services.changeAuthorization(AuthorizationStatus::AuthorizedAlways);
    EXPECT_EQ(watch->next(1s), AuthorizationStatus::AuthorizedAlways);
    EXPECT_EQ(services.openAuthorizationWatches(), 1u);
}

TEST(ScriptedLocationServices, PushedUpdatesReachEveryOpenWatchInOrder)
{
    ScriptedLocationServices services(AuthorizationStatus::AuthorizedWhenInUse);
    auto first = *services.watchLocations();
    auto second = *services.watchLocations();
    // Dropping the only reference to a watch closes it, so two of the three stay open.
    auto dropped = *services.watchLocations();
    dropped.reset();
    EXPECT_EQ(services.openLocationWatches(), 2u);

    const location::Location place{59.94, 30.31};
    services.pushLocations({place});
    services.pushFailure(kOffline);
    services.pushPaused();
    services.pushResumed();
    // Each push, including an empty list of locations, reaches every open watch in push order.
    services.pushLocations({});
    services.finishLocationWatches();
    EXPECT_EQ(services.openLocationWatches(), 0u);

    const std::vector<LocationUpdate> expected = {LocationUpdate::fromLocations({place}), LocationUpdate::failure(kOffline),
                                                  LocationUpdate::paused(), LocationUpdate::resumed(),
                                                  LocationUpdate::fromLocations({})};
    EXPECT_EQ(drain(*first), expected);
    EXPECT_EQ(drain(*second), expected);
}

TEST(ScriptedLocationServices, BackgroundConsumerSeesPushesAndTheEnd)
{
    std::vector<LocationUpdate> received;
    std::thread consumer;
    {
        ScriptedLocationServices services(AuthorizationStatus::AuthorizedWhenInUse);
        auto stream = *services.watchLocations();
        // The stream is moved into the thread, which blocks in next(). Leaving the scope destroys
        // the services, ends the watch and so ends the loop. received is read only after join().
        consumer = std::thread([stream = std::move(stream), &received] {
            while (auto update = stream->next())
                received.push_back(*update);
        });
        services.pushLocations({{1, 2}});
        services.pushLocations({{3, 4}});
        // Destroying the services ends the watch, so the blocked consumer finishes.
    }
    consumer.join();
    ASSERT_EQ(received.size(), 2u);
    // locations.value(0) reads the one location that the second update carried.
    EXPECT_EQ(received[1].locations.value(0).latitude, 3);
}
