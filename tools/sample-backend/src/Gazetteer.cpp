/*
 * Offers place lookup over a small built-in table of five cities, their sights and one country
 * entry. The constructor flattens the table into m_entries, with each city followed by its sights,
 * and each sight stores that city's position in m_entries. complete, find and addressesAt all read
 * that vector and return pointers into it, which stay valid while the Gazetteer exists. complete
 * ranks matches by name prefix, find looks up by id, and addressesAt resolves a point to its city
 * and nearest sight by great-circle distance.
 */
#include "samplebackend/Gazetteer.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace samplebackend {

namespace {

// One sight row; a missing viewport stays nullopt and is copied into the sight's entry unchanged.
struct Sight {
    const char* id;
    const char* name;
    const char* type;
    double lat;
    double lng;
    std::optional<GeoViewport> viewport;
    const char* address;
};

// One city row with its bounding viewport and the sights that addressesAt may return for points
// near it.
struct City {
    const char* id;
    const char* name;
    const char* country;
    double lat;
    double lng;
    GeoViewport viewport;
    std::vector<Sight> sights;
};

const std::vector<City>& cities()
{
    static const std::vector<City> list{
        {"sample-saint-petersburg", "Saint Petersburg", "Russia", 59.9386, 30.3141, {59.7441, 30.0433, 60.0907, 30.5663},
         {
             // The one entry without a viewport: a client centres the map on its location.
             {"sample-palace-square", "Palace Square", "tourist_attraction", 59.9390, 30.3158, std::nullopt,
              "Palace Square, Saint Petersburg, Russia, 191186"},
             {"sample-nevsky-prospekt", "Nevsky Prospekt", "route", 59.9343, 30.3351, GeoViewport{59.9271, 30.3114, 59.9363, 30.3868},
              "Nevsky Prospekt, Saint Petersburg, Russia"},
             {"sample-peter-and-paul-fortress", "Peter and Paul Fortress", "tourist_attraction", 59.9500, 30.3166,
              GeoViewport{59.9480, 30.3120, 59.9523, 30.3222}, "Peter and Paul Fortress, Saint Petersburg, Russia, 197046"},
             {"sample-kazan-cathedral", "Kazan Cathedral", "church", 59.9343, 30.3245, GeoViewport{59.9333, 30.3227, 59.9353, 30.3263},
              "Kazanskaya Square, 2, Saint Petersburg, Russia, 191186"},
         }},
        {"sample-moscow", "Moscow", "Russia", 55.7558, 37.6173, {55.4913, 37.3193, 56.0096, 37.9457},
         {
             {"sample-red-square", "Red Square", "tourist_attraction", 55.7539, 37.6208, GeoViewport{55.7525, 37.6175, 55.7555, 37.6240},
              "Red Square, Moscow, Russia, 109012"},
             {"sample-arbat", "Arbat Street", "route", 55.7494, 37.5912, GeoViewport{55.7463, 37.5858, 55.7523, 37.5990},
              "Arbat Street, Moscow, Russia"},
         }},
        {"sample-paris", "Paris", "France", 48.8566, 2.3522, {48.8156, 2.2242, 48.9022, 2.4699},
         {
             {"sample-pont-neuf", "Pont Neuf", "bridge", 48.8571, 2.3414, GeoViewport{48.8565, 2.3397, 48.8580, 2.3430},
              "Pont Neuf, 75001 Paris, France"},
             {"sample-montmartre", "Montmartre", "neighborhood", 48.8867, 2.3431, GeoViewport{48.8800, 2.3300, 48.8950, 2.3550},
              "Montmartre, 75018 Paris, France"},
         }},
        {"sample-new-york", "New York", "USA", 40.7128, -74.0060, {40.4774, -74.2591, 40.9176, -73.7004},
         {
             {"sample-brooklyn-bridge", "Brooklyn Bridge", "bridge", 40.7061, -73.9969, GeoViewport{40.7030, -74.0015, 40.7090, -73.9920},
              "Brooklyn Bridge, New York, NY 10038, USA"},
             {"sample-times-square", "Times Square", "tourist_attraction", 40.7580, -73.9855,
              GeoViewport{40.7560, -73.9875, 40.7600, -73.9835}, "Times Square, Manhattan, New York, NY 10036, USA"},
         }},
        {"sample-tokyo", "Tokyo", "Japan", 35.6762, 139.6503, {35.5237, 139.5629, 35.8174, 139.9190},
         {
             {"sample-asakusa", "Asakusa", "neighborhood", 35.7148, 139.7967, GeoViewport{35.7080, 139.7880, 35.7210, 139.8040},
              "Asakusa, Taito City, Tokyo 111-0032, Japan"},
             {"sample-ginza", "Ginza", "neighborhood", 35.6717, 139.7650, GeoViewport{35.6660, 139.7590, 35.6770, 139.7720},
              "Ginza, Chuo City, Tokyo 104-0061, Japan"},
         }},
    };
    return list;
}

bool wordBegins(const QString& name, const QString& input)
{
    // Returns true if input starts at some word start in name, ignoring case; a word starts at a
    // letter or digit that is not preceded by one. Example: "pros" matches "Nevsky Prospekt" at
    // index 7, while "evsky" matches nothing.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const bool wordStart = name.at(i).isLetterOrNumber() && (i == 0 || !name.at(i - 1).isLetterOrNumber());
        if (wordStart && QStringView(name).mid(i).startsWith(input, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

Gazetteer::Gazetteer()
{
    for (const City& city : cities()) {
        // The index is taken before the push, so each sight pushed below refers back to this city
        // entry.
        const int cityIndex = int(m_entries.size());
        // A city entry gets its country in the slot where sights get "city, country", and gets -1
        // because it has no parent city.
        m_entries.push_back({city.id, city.name, city.country, {"locality", "political"}, city.lat, city.lng, city.viewport,
                             QStringLiteral("%1, %2").arg(city.name, city.country), -1});
        const QString secondary = QStringLiteral("%1, %2").arg(city.name, city.country);
        for (const Sight& sight : city.sights)
            m_entries.push_back({sight.id, sight.name, secondary, {sight.type, "point_of_interest"}, sight.lat, sight.lng,
                                 sight.viewport, sight.address, cityIndex});
    }
    // This viewport's west edge, 176.8, lies east of its east edge, -178.2, so the box crosses the
    // 180th meridian.
    m_entries.push_back({"sample-fiji", "Fiji", "", {"country", "political"}, -17.7134, 178.0650,
                         GeoViewport{-21.0, 176.8, -12.4, -178.2}, "Fiji", -1});
}

std::vector<const GazetteerEntry*> Gazetteer::complete(const QString& input, int limit) const
{
    const QString text = input.trimmed();
    std::vector<const GazetteerEntry*> first;
    std::vector<const GazetteerEntry*> later;
    // Input that is blank after trimming returns nothing rather than every entry.
    if (text.isEmpty())
        return first;
    for (const GazetteerEntry& entry : m_entries) {
        // Joining the name with the secondary text lets input that runs past the name still match.
        const QString full = entry.secondary.isEmpty() ? entry.name : entry.name + QStringLiteral(", ") + entry.secondary;
        // Name-prefix matches come first, then word-start or full-text matches, each group in
        // table order. "square" begins no name, so Palace Square, Red Square and Times Square all
        // land in the later group.
        if (entry.name.startsWith(text, Qt::CaseInsensitive))
            first.push_back(&entry);
        else if (wordBegins(entry.name, text) || full.startsWith(text, Qt::CaseInsensitive))
            later.push_back(&entry);
    }
    first.insert(first.end(), later.begin(), later.end());
    // Truncation happens after merging, so prefix matches are kept ahead of the rest.
    if (first.size() > size_t(limit))
        first.resize(size_t(limit));
    return first;
}

const GazetteerEntry* Gazetteer::find(const QString& id) const
{
    for (const GazetteerEntry& entry : m_entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

std::vector<const GazetteerEntry*> Gazetteer::addressesAt(double lat, double lng) const
{
    const GazetteerEntry* city = nullptr;
    for (const GazetteerEntry& entry : m_entries) {
        // The loop keeps the last city in table order within kCityRadiusKm, not necessarily the
        // closest one.
        if (entry.isCity() && distanceKm(lat, lng, entry.lat, entry.lng) <= kCityRadiusKm)
            city = &entry;
    }
    if (!city)
        return {};
    const GazetteerEntry* nearest = nullptr;
    double nearestKm = std::numeric_limits<double>::infinity();
    for (const GazetteerEntry& entry : m_entries) {
        // Skips entries without a parent city and sights that belong to other cities.
        if (entry.city < 0 || &m_entries[size_t(entry.city)] != city)
            continue;
        const double km = distanceKm(lat, lng, entry.lat, entry.lng);
        if (km < nearestKm) {
            nearestKm = km;
            nearest = &entry;
        }
    }
    // The result is the nearest sight followed by its city; if the city has no sight, the city
    // alone is returned.
    if (!nearest)
        return {city};
    return {nearest, city};
}

double distanceKm(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double radians = std::numbers::pi / 180;
    constexpr double earthRadiusKm = 6371.0;
    const double dLat = (lat2 - lat1) * radians;
    const double dLng = (lng2 - lng1) * radians;
    // Uses the haversine formula on a sphere of radius 6371 km; one degree of latitude gives about
    // 111.2 km.
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * radians) * std::cos(lat2 * radians) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // min keeps rounding from pushing sqrt(a) just above 1, where asin would return NaN.
    return 2 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

} // namespace samplebackend
