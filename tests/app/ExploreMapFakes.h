/*
 * Declares fakes for the layers the map screen and its view model use: photos, location, settings,
 * subscriptions, geocoder and router. Streams are public subjects the test pushes values into, and
 * calls land in public vectors in order. A test therefore drives the inputs and then reads back
 * what was asked. The photos and settings fakes share the 1826 to 2000 year span, so a view model
 * built on them starts with matching years.
 */
#pragma once

#include "app/MainRoute.h"
#include "app/Scenes/Map/AddressGeocoder.h"

#include "core/LocationProviderLayer.h"
#include "core/PhotosProviderLayer.h"
#include "core/SettingsProviderLayer.h"
#include "core/SubscriptionsLayer.h"
#include "navigation/Router.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

#include <optional>
#include <vector>

namespace apptest {

// Records the requests and keeps the years like the archive provider; the test feeds the streams.
class FakePhotosProvider final : public core::PhotosProviderLayer {
public:
    // One entry per loadPhotos call, in call order; the bounds are kept in the order the calls
    // pass them, max before min.
    struct Request {
        std::optional<std::pair<int, int>> years; // only when the call passed years
        double maxLat = 0;
        double maxLng = 0;
        double minLat = 0;
        double minLng = 0;
        double zoom = 0;
    };

    int fromYear() const override { return m_fromYear; }
    int toYear() const override { return m_toYear; }
    rx::Observable<base::Error> error() const override { return errors.asObservable(); }
    rx::Observable<QList<core::Photo>> visiblePhotos() const override { return photos.asObservable(); }
    rx::Observable<QList<core::Cluster>> visibleClusters() const override { return clusters.asObservable(); }
    void loadPhotos(double maxLat, double maxLng, double minLat, double minLng, double zoom) override;
    void loadPhotos(int fromYear, int toYear, double maxLat, double maxLng, double minLat, double minLng,
                    double zoom) override;

    // A publish subject: a subscriber sees only the errors pushed after it subscribed.
    rx::PublishSubject<base::Error> errors;
    // Starts with an empty list, so a subscriber gets an empty list at once and then each list the
    // test pushes.
    rx::BehaviorSubject<QList<core::Photo>> photos{{}};
    rx::BehaviorSubject<QList<core::Cluster>> clusters{{}};
    std::vector<Request> requests;

private:
    // The same span as FakeSettings, so until a year-bearing load the provider reports the
    // settings' full range.
    int m_fromYear = 1826;
    int m_toYear = 2000;
};

class FakeLocationProvider final : public core::LocationProviderLayer {
public:
    rx::Observable<std::optional<location::Location>> currentLocation() const override { return location.asObservable(); }
    rx::Observable<base::Error> error() const override { return errors.asObservable(); }

    // No location until the test pushes one.
    rx::BehaviorSubject<std::optional<location::Location>> location{std::nullopt};
    rx::PublishSubject<base::Error> errors;
};

class FakeSettings final : public core::SettingsProviderLayer {
public:
    int firstYear() const override { return 1826; }
    int lastYear() const override { return 2000; }
    QString baseAddress() const override { return {}; }
    QString apiPath() const override { return {}; }
};

// Keeps each subscription's arguments and completion; the test answers.
class FakeSubscriptions final : public core::SubscriptionsLayer {
public:
    struct Call {
        QString title;
        int fromYear = 0;
        int toYear = 0;
        double maxLat = 0;
        double maxLng = 0;
        double minLat = 0;
        double minLng = 0;
        double zoom = 0;
        // Kept uncalled, so the test can answer with success or failure later, after inspecting
        // the call.
        Completion completion;
    };

    void subscribe(const QString& title, int fromYear, int toYear, double maxLat, double maxLng, double minLat,
                   double minLng, double zoom, Completion completion) override;
    // List completions are dropped without being run, so a caller waiting on them never hears
    // back.
    void fetchSubscriptions(ListCompletion) override {}
    void deleteSubscription(const core::Subscription&, ListCompletion) override {}

    std::vector<Call> calls;
};

// Answers every lookup at once with `answer`, and remembers where it was asked.
class FakeGeocoder final : public app::AddressGeocoder {
public:
    void reverseGeocode(const map::LatLng& coordinate, Completion completion) override;

    // Handed as is to every lookup; left empty, each lookup gets no address lines.
    std::optional<QStringList> answer;
    std::vector<map::LatLng> asked;
};

class FakeRouter final : public nav::Router<app::MainRoute> {
public:
    void trigger(const app::MainRoute& route, bool animated, nav::TriggerCompletion completion) override;

    // Each triggered route with its animated flag, in order.
    std::vector<std::pair<app::MainRoute, bool>> triggered;
};

// photoAt fills in fixed years and a fixed direction; clusterOf puts every cluster at the same
// fixed point.
core::Photo photoAt(qint64 id, double latitude, double longitude);
core::Cluster clusterOf(qint64 count);

} // namespace apptest
