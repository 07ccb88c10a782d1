#pragma once

#include "places/Coordinate.h"
#include "places/Viewport.h"

#include <QString>

#include <optional>

namespace places {

// The details of a picked place.
struct Place {
    QString placeId;
    QString name;
    QString formattedAddress;
    Coordinate coordinate;
    std::optional<Viewport> viewport;

    friend bool operator==(const Place&, const Place&) = default;
};

} // namespace places
