#pragma once

#include "map/FeatureAccess.h"
#include "map/VectorTile.h"

namespace map {

// A feature of a decoded vector tile as style expressions read it: its layer's key and value
// tables looked up in place, strings shared with the tile, so no call allocates. Integers
// become numbers. Holds references: the layer and the feature must outlive it; reset() points
// it at another feature of the same layer.
class VectorTileFeatureAccess final : public FeatureAccess {
public:
    VectorTileFeatureAccess(const VectorTileLayer& layer, const VectorTileFeature& feature)
        : m_layer(&layer), m_feature(&feature)
    {
    }

    void reset(const VectorTileFeature& feature) { m_feature = &feature; }

    GeometryType geometryType() const override { return m_feature->type; }
    ExpressionValue id() const override;
    ExpressionValue property(QStringView key) const override;
    bool hasProperty(QStringView key) const override;

private:
    const VectorTileValue* find(QStringView key) const;

    const VectorTileLayer* m_layer;
    const VectorTileFeature* m_feature;
};

} // namespace map
