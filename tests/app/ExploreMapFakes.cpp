/*
 * Implements the map-screen fakes: each records its arguments, in call order, into public vectors
 * for the test to inspect. The geocoder and router answer on the spot, and photoAt and clusterOf
 * build fixed sample data.
 */
#include "ExploreMapFakes.h"

namespace apptest {

void FakePhotosProvider::loadPhotos(double maxLat, double maxLng, double minLat, double minLng, double zoom)
{
    // The stored years stay as they were, so fromYear() and toYear() keep the last range passed,
    // or the defaults.
    requests.push_back({std::nullopt, maxLat, maxLng, minLat, minLng, zoom});
}

void FakePhotosProvider::loadPhotos(int fromYear, int toYear, double maxLat, double maxLng, double minLat,
                                    double minLng, double zoom)
{
    // Stored before recording, so fromYear() and toYear() report this range from now on, as the
    // archive provider does.
    m_fromYear = fromYear;
    m_toYear = toYear;
    requests.push_back({std::pair(fromYear, toYear), maxLat, maxLng, minLat, minLng, zoom});
}

void FakeSubscriptions::subscribe(const QString& title, int fromYear, int toYear, double maxLat, double maxLng,
                                  double minLat, double minLng, double zoom, Completion completion)
{
    calls.push_back({title, fromYear, toYear, maxLat, maxLng, minLat, minLng, zoom, std::move(completion)});
}

void FakeGeocoder::reverseGeocode(const map::LatLng& coordinate, Completion completion)
{
    asked.push_back(coordinate);
    // Called before returning, so the caller gets the answer synchronously; with no answer set, it
    // gets an empty optional.
    completion(answer);
}

void FakeRouter::trigger(const app::MainRoute& route, bool animated, nav::TriggerCompletion completion)
{
    triggered.emplace_back(route, animated);
    // An empty completion is allowed and skipped; otherwise it runs at once with a default-built
    // result.
    if (completion)
        completion({});
}

core::Photo photoAt(qint64 id, double latitude, double longitude)
{
    core::Photo photo;
    photo.id = id;
    photo.location = {latitude, longitude};
    // Every sample photo has the years 1900 to 1910 and a north shot direction; only the id and
    // the position vary.
    photo.yearFrom = 1900;
    photo.yearTo = 1910;
    photo.direction = core::ShotDirection::north;
    return photo;
}

core::Cluster clusterOf(qint64 count)
{
    core::Cluster cluster;
    cluster.count = count;
    cluster.location = {59.93, 30.33};
    return cluster;
}

} // namespace apptest
