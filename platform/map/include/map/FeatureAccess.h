#pragma once

#include "map/ExpressionValue.h"
#include "map/GeometryType.h"

#include <QStringView>

namespace map {

// What a style expression reads of one feature: its geometry type, its id and its properties.
// Sources adapt their own features to it (GeoJsonFeatureAccess for GeoJSON features); calls
// come from the rendering threads, once per feature and layer, so they should not allocate.
class FeatureAccess {
public:
    virtual ~FeatureAccess() = default;

    virtual GeometryType geometryType() const = 0;
    // The feature's id, or null when it has none.
    virtual ExpressionValue id() const = 0;
    // The value of property `key`, or null when the feature lacks it.
    virtual ExpressionValue property(QStringView key) const = 0;
    virtual bool hasProperty(QStringView key) const = 0;
};

} // namespace map
