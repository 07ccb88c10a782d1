#pragma once

#include "map/FeatureAccess.h"
#include "map/StyleLayer.h"

#include <QBrush>
#include <QPen>

namespace map::detail {

// How the features of a fill, line or circle layer are drawn into a tile: brush and pen in tile
// pixels, for one feature or, where nothing depends on the feature, for all.
struct FeatureLook {
    QBrush brush = Qt::NoBrush;
    QPen pen = Qt::NoPen;
    // Circles: the radius of the path in pixels.
    double radius = 0;
    // How many pixels the drawing reaches beyond the geometry.
    double reach = 0;
    bool drawn = true;

    friend bool operator==(const FeatureLook&, const FeatureLook&) = default;
};

size_t qHash(const FeatureLook& look, size_t seed = 0);

class LayerLook {
public:
    // Widths and radii beyond these many points are drawn at them.
    static constexpr double kMaxLineWidth = 64;
    static constexpr double kMaxCircleRadius = 128;

    LayerLook(const StyleLayer& layer, double zoom, qreal devicePixelRatio);

    bool perFeature() const { return m_perFeature; }
    // The most any feature's drawing can reach beyond its geometry, in pixels.
    double maxReach() const;
    // The look of `feature`; of every feature when it is nullptr and nothing depends on it.
    FeatureLook of(const FeatureAccess* feature) const;

private:
    FeatureLook fill(const ExpressionContext& context) const;
    FeatureLook line(const ExpressionContext& context) const;
    FeatureLook circle(const ExpressionContext& context) const;

    const StyleLayer& m_layer;
    double m_zoom;
    qreal m_ratio;
    bool m_perFeature = false;
};

QColor withOpacity(QColor color, double opacity);

} // namespace map::detail
