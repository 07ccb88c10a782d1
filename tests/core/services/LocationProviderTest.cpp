/*
 * Tests how the location provider reacts to each authorization state reported by scripted location
 * services. Denied or restricted at start publishes one permission error, and authorized starts
 * location updates without a prompt. Not determined prompts once and then follows authorization
 * changes. Observed subscribes to both published streams and records their values under a lock,
 * because the provider may publish from another thread. The tests poll with waitUntil and give
 * time with spin before checking that nothing more happened.
 */
#include "core/LocationProviderService.h"

#include "location/ScriptedLocationServices.h"
#include "reactive/DisposeBag.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace core;
using location::AuthorizationStatus;
using namespace std::chrono_literals;

namespace {

// Value-initializes the location so fields other than the two coordinates are zero.
location::Location at(double latitude, double longitude)
{
    location::Location l{};
    l.latitude = latitude;
    l.longitude = longitude;
    return l;
}

// Collects what the provider publishes, from whichever thread it publishes on.
struct Observed {
    std::mutex mutex;
    std::vector<std::optional<location::Location>> locations;
    std::vector<base::Error> errors;
    // Declared last, so it is destroyed before the mutex and vectors that the subscription
    // callbacks use.
    rx::DisposeBag bag;

    explicit Observed(LocationProviderService& provider)
    {
        provider.currentLocation()
            .subscribe([this](const std::optional<location::Location>& l) {
                std::lock_guard lock(mutex);
                locations.push_back(l);
            })
            .disposed(bag);
        provider.error()
            .subscribe([this](const base::Error& e) {
                std::lock_guard lock(mutex);
                errors.push_back(e);
            })
            .disposed(bag);
    }
    size_t errorCount()
    {
        std::lock_guard lock(mutex);
        return errors.size();
    }
    // back() on an empty vector is undefined, so call this only after at least one value has
    // arrived, such as the absent location the provider replays to a new subscriber.
    std::optional<location::Location> lastLocation()
    {
        std::lock_guard lock(mutex);
        return locations.back();
    }
    size_t locationCount()
    {
        std::lock_guard lock(mutex);
        return locations.size();
    }
};

bool isPermissionDenied(const base::Error& error)
{
    // Matches the error's domain and code and also its exact user-facing text, so a change to the
    // message wording fails these tests.
    return error.is(LocationProviderService::Errors::kDomain, LocationProviderService::Errors::permissionDenied)
        && error.localizedDescription() == "Access to geolocation is denied. Open iOS settings and allow access";
}

} // namespace

TEST(LocationProvider, DeniedOrRestrictedAtStartPublishesOnceToALateSubscriber)
{
    for (auto status : {AuthorizationStatus::Denied, AuthorizationStatus::Restricted}) {
        auto services = std::make_shared<location::ScriptedLocationServices>(status);
        auto provider = LocationProviderService::create(services);
        Observed observed(*provider);  // subscribes right after the provider is made
        // The subscription comes after create returns, yet exactly one error must reach it.
        ASSERT_TRUE(testsupport::waitUntil([&] { return observed.errorCount() == 1; }));
        EXPECT_TRUE(isPermissionDenied(observed.errors[0]));

        // A later grant must not revive the provider: no prompt, no location watch and no further
        // error, checked after a 100 ms pause.
        services->changeAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        testsupport::spin(100ms);
        EXPECT_EQ(observed.errorCount(), 1u);
        EXPECT_EQ(services->requestCalls(), 0);
        EXPECT_EQ(services->watchLocationsCalls(), 0);
        EXPECT_FALSE(observed.lastLocation().has_value());
    }
}

TEST(LocationProvider, AuthorizedAtStartPublishesTheLastLocationOfEachUpdate)
{
    auto services = std::make_shared<location::ScriptedLocationServices>(AuthorizationStatus::AuthorizedWhenInUse);
    auto provider = LocationProviderService::create(services);
    Observed observed(*provider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return services->openLocationWatches() == 1; }));
    EXPECT_EQ(services->requestCalls(), 0);

    // Two locations in one update publish once, with the last of them, so the count goes from the
    // replayed absent value to 2.
    services->pushLocations({at(1, 2), at(59.9, 30.3)});
    ASSERT_TRUE(testsupport::waitUntil([&] { return observed.locationCount() == 2; }));
    EXPECT_EQ(observed.lastLocation()->latitude, 59.9);

    // Paused, resumed and failures change nothing; an empty list publishes an absent location.
    services->pushPaused();
    services->pushResumed();
    services->pushFailure(base::Error("loc", 1, "x"));
    services->pushLocations({});
    // Only the empty update publishes; paused, resumed and the failure add neither a location nor
    // an error, so the count moves from 2 to 3.
    ASSERT_TRUE(testsupport::waitUntil([&] { return observed.locationCount() == 3; }));
    EXPECT_FALSE(observed.lastLocation().has_value());
    EXPECT_EQ(observed.errorCount(), 0u);
}

TEST(LocationProvider, NotDeterminedRequestsOnceThenFollowsChanges)
{
    auto services = std::make_shared<location::ScriptedLocationServices>(AuthorizationStatus::NotDetermined);
    auto provider = LocationProviderService::create(services);
    Observed observed(*provider);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return services->openAuthorizationWatches() == 1 && services->requestCalls() == 1; }));
    EXPECT_EQ(services->requestCalls(), 1);
    EXPECT_EQ(services->watchLocationsCalls(), 0);

    // Granting access through a change notification is what starts location updates.
    services->changeAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
    ASSERT_TRUE(testsupport::waitUntil([&] { return services->openLocationWatches() == 1; }));
    services->pushLocations({at(10, 20)});
    ASSERT_TRUE(testsupport::waitUntil([&] { return observed.locationCount() == 2; }));
    EXPECT_EQ(observed.lastLocation()->longitude, 20);

    // A later denial publishes the permission error without a second prompt.
    services->changeAuthorization(AuthorizationStatus::Denied);
    ASSERT_TRUE(testsupport::waitUntil([&] { return observed.errorCount() == 1; }));
    EXPECT_TRUE(isPermissionDenied(observed.errors[0]));
    EXPECT_EQ(services->requestCalls(), 1);
}

TEST(LocationProvider, TheAnswerOfThePromptIsNotActedUponItself)
{
    // The status is already authorized when the request completes, but no change follows:
    // the provider waits for a change before it starts updates.
    auto services = std::make_shared<location::ScriptedLocationServices>(AuthorizationStatus::NotDetermined);
    services->setRequestResult({});
    auto provider = LocationProviderService::create(services);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return services->openAuthorizationWatches() == 1 && services->requestCalls() == 1; }));
    // Sets the status directly, in contrast to changeAuthorization, so the provider is expected to
    // start no updates from it.
    services->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    testsupport::spin(100ms);
    EXPECT_EQ(services->watchLocationsCalls(), 0);
}

TEST(LocationProvider, AGrantThatLandsBeforeTheRequestCompletesIsNotLost)
{
    // The desktop's services change the status before the request reports back.
    auto services = std::make_shared<location::ScriptedLocationServices>(AuthorizationStatus::NotDetermined);
    // The second argument scripts an authorization change that the services report before the
    // prompt's result, and the provider must still open a location watch.
    services->setRequestResult({}, {AuthorizationStatus::AuthorizedWhenInUse});
    auto provider = LocationProviderService::create(services);
    ASSERT_TRUE(testsupport::waitUntil([&] { return services->openLocationWatches() == 1; }));
    EXPECT_EQ(services->requestCalls(), 1);
}

TEST(LocationProvider, AFailedRequestPublishesItsErrorAsItCame)
{
    auto services = std::make_shared<location::ScriptedLocationServices>(AuthorizationStatus::NotDetermined);
    services->setRequestResult(base::failure(base::Error("prompt", 7, "No prompt")));
    auto provider = LocationProviderService::create(services);
    Observed observed(*provider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return observed.errorCount() == 1; }));
    // The prompt's own error is published as is, not replaced by the permission error, and a later
    // denial adds none.
    EXPECT_EQ(observed.errors[0], base::Error("prompt", 7, "No prompt"));
    services->changeAuthorization(AuthorizationStatus::Denied);
    testsupport::spin(50ms);
    EXPECT_EQ(observed.errorCount(), 1u);
}

TEST(LocationProvider, FailingToStartUpdatesPublishesNothing)
{
    auto services = std::make_shared<location::ScriptedLocationServices>(AuthorizationStatus::AuthorizedAlways);
    // Starting updates fails; the provider must keep this failure to itself instead of publishing
    // it as an error.
    services->setWatchLocationsFailure(base::Error("loc", 2, "Off"));
    auto provider = LocationProviderService::create(services);
    Observed observed(*provider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return services->watchLocationsCalls() == 1; }));
    testsupport::spin(50ms);
    EXPECT_EQ(observed.errorCount(), 0u);
    EXPECT_EQ(observed.locationCount(), 1u);  // the replayed absent value only
}
