/*
 * Builds a synthetic list of archive photos from one Random object with a fixed seed. Each photo
 * gets a rising cid, a file path built from it, a year span, an optional direction, a position and
 * a title. About 3% are scattered worldwide; the rest cluster around five cities chosen by weight
 * and take a place name from that city's list. All draws come from the same Random object in
 * sequence, so adding or reordering a draw shifts every later photo.
 */
#include "samplebackend/DatasetGenerator.h"

#include "samplebackend/Random.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace samplebackend {

namespace {

struct City {
    double lat;
    double lng;
    double weight; // share of the clustered photos
    QStringList places;
};

const std::array<City, 5>& cities()
{
    // The five weights sum to 1.0, which the cumulative pick in generatePhotos relies on.
    static const std::array<City, 5> list{{
        {59.9386, 30.3141, 0.26,
         {"Nevsky Prospekt", "Palace Square", "Fontanka Embankment", "Vasilievsky Island", "Liteyny Prospekt",
          "Sadovaya Street", "Admiralty", "Kazan Cathedral", "Anichkov Bridge", "Moika Embankment",
          "Невский проспект", "Petrograd Side"}},
        {55.7558, 37.6173, 0.22,
         {"Red Square", "Tverskaya Street", "Arbat", "Kitay-gorod", "Bolshoi Theatre", "Lubyanka Square",
          "Kremlin Embankment", "Myasnitskaya Street", "Patriarch's Ponds", "Красная площадь"}},
        {48.8566, 2.3522, 0.20,
         {"Boulevard Saint-Germain", "Place de la Concorde", "Rue de Rivoli", "Montmartre", "Pont Neuf",
          "Île de la Cité", "Gare de l'Est", "Les Halles", "Café de Flore", "Champs-Élysées"}},
        {40.7128, -74.0060, 0.20,
         {"Broadway", "Fifth Avenue", "Brooklyn Bridge", "Times Square", "Bowery", "Wall Street",
          "Coney Island", "Grand Central", "Delancey Street", "Washington Square"}},
        {35.6762, 139.6503, 0.12,
         {"Ginza", "Asakusa", "Nihonbashi", "Ueno Park", "Shimbashi Station", "Kanda", "Marunouchi",
          "Sumida River", "Shinjuku"}},
    }};
    return list;
}

const QStringList& subjects()
{
    static const QStringList list{"Tram stop", "Market day", "Parade", "Flood", "Winter morning", "Street vendors",
                                  "Horse cabs", "Shop fronts", "Evening lights", "Construction works",
                                  "Festival", "Crowd at the corner"};
    return list;
}

const QStringList& wildPlaces()
{
    static const QStringList list{"Village street", "Harbour", "Railway station", "Mountain road", "Country church",
                                  "Fishing boats", "Lighthouse", "Old mill"};
    return list;
}

const QStringList& directionTexts()
{
    static const QStringList list{"n", "ne", "e", "es", "s", "sw", "w", "nw"};
    return list;
}

// Picks uniformly; the list must not be empty.
const QString& pick(Random& random, const QStringList& list)
{
    return list[random.intIn(0, static_cast<int>(list.size()) - 1)];
}

double roundTo6(double value)
{
    // Example: 59.93861234 becomes 59.938612.
    return std::round(value * 1e6) / 1e6;
}

// Mostly 1826..2000 with more photos in the middle of that range; a few from the early
// 1800s and a few after 2000.
int randomYear(Random& random)
{
    const double roll = random.uniform();
    if (roll < 0.05)
        return random.intIn(1800, 1825);
    if (roll < 0.10)
        return random.intIn(2001, 2020);
    // The average of two uniform draws peaks at 0.5, so 1913 is the most likely year; since middle
    // stays below 1, the result stays at most 2000.
    const double middle = (random.uniform() + random.uniform()) / 2.0; // triangular
    return 1826 + static_cast<int>(middle * (2000 - 1826 + 1));
}

std::optional<QString> randomDirection(Random& random)
{
    // 6% of photos get no direction, 4% get the text unknown, and the rest get one of eight
    // compass texts.
    const double roll = random.uniform();
    if (roll < 0.06)
        return std::nullopt;
    if (roll < 0.10)
        return QString("unknown");
    return pick(random, directionTexts());
}

QString randomTitle(Random& random, const QString& place, int year)
{
    // Four title forms are equally likely; only the first one embeds the year.
    switch (random.intIn(0, 3)) {
    case 0:
        return QString("%1, %2").arg(place).arg(year);
    case 1:
        return QString("View of %1").arg(place);
    case 2:
        return QString("%1. %2").arg(place, pick(random, subjects()));
    default:
        return place;
    }
}

QString fileName(Random& random, int cid)
{
    auto letter = [&random] { return QChar(static_cast<char16_t>(u'a' + random.intIn(0, 25))); };
    // Three random letters serve as two folders and a name prefix, followed by the cid zero-padded
    // to seven digits: cid 100003 gives a path of the form x/q/m0100003.jpg.
    return QString("%1/%2/%3%4.jpg").arg(letter()).arg(letter()).arg(letter()).arg(cid, 7, 10, QChar('0'));
}

} // namespace

std::vector<ArchivePhoto> generatePhotos(int count)
{
    Random random(0x59E57E12A9ULL);
    std::vector<ArchivePhoto> photos;
    photos.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // Each step adds 1 to 4, so cids rise strictly, are unique and come out already sorted.
    int cid = 100000;
    for (int i = 0; i < count; ++i) {
        cid += random.intIn(1, 4);
        ArchivePhoto photo;
        photo.cid = cid;
        photo.file = fileName(random, cid);
        photo.year = randomYear(random);
        // Half the photos cover a single year; the rest span 1 to 20 further years.
        photo.year2 = photo.year + (random.chance(0.5) ? 0 : random.intIn(1, 20));
        photo.dir = randomDirection(random);

        QString place;
        if (random.chance(0.03)) {
            // Scattered over the inhabited latitudes.
            photo.lat = random.uniform(-55.0, 70.0);
            photo.lng = random.uniform(-180.0, 180.0);
            place = pick(random, wildPlaces());
        } else {
            double roll = random.uniform();
            // The last city is the fallback in case rounding leaves roll above the summed weights.
            // Example: roll 0.5 passes 0.26 and 0.22, which leaves 0.02; that falls under the 0.20
            // of the third city.
            const City* city = &cities().back();
            for (const City& candidate : cities()) {
                if (roll < candidate.weight) {
                    city = &candidate;
                    break;
                }
                roll -= candidate.weight;
            }
            // A dense centre and wider outskirts.
            const double sigmaLat = random.chance(0.6) ? 0.03 : 0.12;
            // Dividing by cos(lat) widens the longitude spread so the spread in km is similar in
            // both directions: at 60 degrees, 0.03 becomes 0.06.
            const double sigmaLng = sigmaLat / std::cos(city->lat * std::numbers::pi / 180.0);
            photo.lat = city->lat + sigmaLat * random.gaussian();
            photo.lng = city->lng + sigmaLng * random.gaussian();
            place = pick(random, city->places);
        }
        // Gaussian tails can leave the valid range, so lat is clamped to ±85 and lng to ±180
        // before rounding.
        photo.lat = roundTo6(std::clamp(photo.lat, -85.0, 85.0));
        photo.lng = roundTo6(std::clamp(photo.lng, -180.0, 180.0));
        photo.title = randomTitle(random, place, photo.year);
        photos.push_back(std::move(photo));
    }
    return photos;
}

} // namespace samplebackend
