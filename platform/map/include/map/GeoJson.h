#pragma once

#include "base/Result.h"
#include "map/Feature.h"

#include <QByteArray>
#include <QJsonValue>

namespace map {

struct GeoJsonLimits {
    qint64 maxBytes = 32 * 1024 * 1024;
    qint64 maxFeatures = 200'000;
    qint64 maxPoints = 4'000'000;
};

// Reads a GeoJSON FeatureCollection, Feature or bare geometry into features on the unit
// square. Geometry collections become one feature per member; features without geometry
// are left out. Anything malformed fails the whole document with GeoJsonInvalid, anything
// beyond the limits with GeoJsonTooLarge.
base::Result<FeatureCollection> parseGeoJson(const QJsonValue& data, const GeoJsonLimits& limits = {});
base::Result<FeatureCollection> parseGeoJson(const QByteArray& bytes, const GeoJsonLimits& limits = {});

} // namespace map
