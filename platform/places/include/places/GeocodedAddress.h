#pragma once

#include <QString>
#include <QStringList>

namespace places {

// The address the geocoder found first for a coordinate.
struct GeocodedAddress {
    QString formattedAddress; // "Nevsky Prospekt, 28, Saint Petersburg, Russia"
    QStringList lines;        // its parts: "Nevsky Prospekt", "28", "Saint Petersburg", "Russia"

    friend bool operator==(const GeocodedAddress&, const GeocodedAddress&) = default;
};

} // namespace places
