#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace samplebackend {

// A rectangle of the earth by its south-west (low) and north-east (high) corners; when it
// crosses the antimeridian, lowLng is greater than highLng.
struct GeoViewport {
    double lowLat = 0;
    double lowLng = 0;
    double highLat = 0;
    double highLng = 0;
};

struct GazetteerEntry {
    QString id;        // letters, digits, "-" and "_"
    QString name;      // "Palace Square"
    QString secondary; // "Saint Petersburg, Russia"
    QStringList types;
    double lat = 0;
    double lng = 0;
    std::optional<GeoViewport> viewport;
    QString formattedAddress;
    int city = -1; // index of the city entry it lies in; -1 for a city or a country

    bool isCity() const { return types.contains(QStringLiteral("locality")); }
};

// The places that the place search and the geocoder know: the five cities of the sample
// archive with a few sights each, and one country whose viewport crosses the antimeridian.
// Read-only, so any number of threads may use it.
class Gazetteer {
public:
    static constexpr double kCityRadiusKm = 30;

    Gazetteer();

    const std::vector<GazetteerEntry>& entries() const { return m_entries; }

    // Entries whose name, a word of their name, or their full text begins with `input`
    // (ignoring case and surrounding blanks): those whose name begins with it first, then in
    // gazetteer order; at most `limit`.
    std::vector<const GazetteerEntry*> complete(const QString& input, int limit) const;

    const GazetteerEntry* find(const QString& id) const;

    // The addresses at a point within kCityRadiusKm of a city's centre: the city's sight
    // nearest to it, then the city. Empty elsewhere.
    std::vector<const GazetteerEntry*> addressesAt(double lat, double lng) const;

private:
    std::vector<GazetteerEntry> m_entries;
};

// Great-circle distance in kilometres.
double distanceKm(double lat1, double lng1, double lat2, double lng2);

} // namespace samplebackend
