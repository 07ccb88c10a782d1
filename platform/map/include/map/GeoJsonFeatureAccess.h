#pragma once

#include "map/Feature.h"
#include "map/FeatureAccess.h"

namespace map {

// A GeoJSON feature as style expressions read it. Property values convert as
// ExpressionValue::fromJson does (an object becomes null). Holds a reference: the feature must
// outlive it.
class GeoJsonFeatureAccess final : public FeatureAccess {
public:
    explicit GeoJsonFeatureAccess(const Feature& feature) : m_feature(feature) {}

    GeometryType geometryType() const override;
    ExpressionValue id() const override;
    ExpressionValue property(QStringView key) const override;
    bool hasProperty(QStringView key) const override;

private:
    const Feature& m_feature;
};

} // namespace map
