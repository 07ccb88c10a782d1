/*
 * Turns a style layer's paint and layout properties at one zoom into pens and brushes in device
 * pixels. The constructor records whether any property used by the layer's type depends on the
 * feature, so a caller can evaluate one look for all features when none does. of() then dispatches
 * by layer type, and fill, line and circle evaluate their properties, fold opacities into colours
 * and clamp sizes to the class limits, scaled by the device pixel ratio.
 */
#include "LayerLook.h"

#include <QHashFunctions>

#include <algorithm>

namespace map::detail {

namespace {

// Hairlines (up to kHairline pixels) are drawn one pixel wide, fainter the thinner they
// are: QPainter draws those many times faster than a stroked outline of the same path.
constexpr double kHairline = 1.5;

// The fold expression tests the properties left to right and stops at the first that depends on
// the feature.
template <class... Properties>
bool anyPerFeature(const Properties&... properties)
{
    return (properties.dependsOnFeature() || ...);
}

Qt::PenCapStyle capOf(LineCap cap)
{
    switch (cap) {
    case LineCap::Butt:
        return Qt::FlatCap;
    case LineCap::Round:
        return Qt::RoundCap;
    case LineCap::Square:
        return Qt::SquareCap;
    }
    return Qt::FlatCap;
}

Qt::PenJoinStyle joinOf(LineJoin join)
{
    switch (join) {
    case LineJoin::Bevel:
        return Qt::BevelJoin;
    case LineJoin::Round:
        return Qt::RoundJoin;
    case LineJoin::Miter:
        return Qt::MiterJoin;
    }
    return Qt::MiterJoin;
}

// Dash and gap lengths in line widths; QPainter wants pairs, so an odd list is repeated.
QList<qreal> dashPattern(const QList<double>& lengths, double scale)
{
    QList<qreal> pattern;
    // An odd list runs twice so the pattern comes in pairs: [2, 1, 3] becomes [2, 1, 3, 2, 1, 3].
    // Each entry is at least 0.01, so none is zero or negative.
    for (int round = 0; round < (lengths.size() % 2 == 1 ? 2 : 1); ++round) {
        for (const double length : lengths)
            pattern.append(std::max(length * scale, 0.01));
    }
    return pattern;
}

} // namespace

// This hashes a subset of the fields operator== compares (colours, pen width, cap, join, dashes
// and radius), so looks that compare equal always hash equal.
size_t qHash(const FeatureLook& look, size_t seed)
{
    return qHashMulti(seed, look.brush.color().rgba64(), look.pen.color().rgba64(), look.pen.widthF(),
                      int(look.pen.capStyle()), int(look.pen.joinStyle()), look.pen.dashPattern(), look.radius);
}

QColor withOpacity(QColor color, double opacity)
{
    // This multiplies the colour's own alpha, with opacity clamped to [0, 1]. For example, alpha
    // 0.8 with opacity 0.5 gives 0.4, and opacity 2 leaves the alpha at 0.8.
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

LayerLook::LayerLook(const StyleLayer& layer, double zoom, qreal devicePixelRatio)
    : m_layer(layer), m_zoom(zoom), m_ratio(devicePixelRatio)
{
    const StylePaint& paint = layer.paint;
    const StyleLayout& layout = layer.layout;
    switch (layer.type) {
    case StyleLayer::Type::Fill:
        // The outline colour is optional, and only one that is present can make the look per
        // feature.
        m_perFeature = anyPerFeature(paint.fillColor, paint.fillOpacity)
                    || (paint.fillOutlineColor && paint.fillOutlineColor->dependsOnFeature());
        break;
    case StyleLayer::Type::Line:
        m_perFeature = anyPerFeature(paint.lineColor, paint.lineOpacity, paint.lineWidth, paint.lineDasharray,
                                     layout.lineCap, layout.lineJoin);
        break;
    case StyleLayer::Type::Circle:
        m_perFeature = anyPerFeature(paint.circleColor, paint.circleRadius, paint.circleOpacity, paint.circleStrokeColor,
                                     paint.circleStrokeWidth, paint.circleStrokeOpacity);
        break;
    // Other layer types keep m_perFeature false, and of() gives them a look that is not drawn.
    default:
        break;
    }
}

double LayerLook::maxReach() const
{
    // A stroke reaches half its width to each side. At ratio 2 the widest line reaches 64 * 2 / 2
    // = 64 pixels.
    if (m_layer.type == StyleLayer::Type::Line)
        return kMaxLineWidth * m_ratio / 2;
    if (m_layer.type == StyleLayer::Type::Circle)
        return (kMaxCircleRadius + kMaxLineWidth / 2) * m_ratio;
    return 0;
}

FeatureLook LayerLook::of(const FeatureAccess* feature) const
{
    const ExpressionContext context{m_zoom, feature};
    switch (m_layer.type) {
    case StyleLayer::Type::Fill:
        return fill(context);
    case StyleLayer::Type::Line:
        return line(context);
    case StyleLayer::Type::Circle:
        return circle(context);
    default:
        return {.drawn = false};
    }
}

FeatureLook LayerLook::fill(const ExpressionContext& context) const
{
    const StylePaint& paint = m_layer.paint;
    const double opacity = paint.fillOpacity.evaluate(context);
    FeatureLook look;
    look.brush = withOpacity(paint.fillColor.evaluate(context), opacity);
    if (paint.fillOutlineColor)
        look.pen = QPen(withOpacity(paint.fillOutlineColor->evaluate(context), opacity), m_ratio);
    return look;
}

FeatureLook LayerLook::line(const ExpressionContext& context) const
{
    const StylePaint& paint = m_layer.paint;
    // The width is clamped to kMaxLineWidth before scaling. The test !(width > 0) also rejects a
    // NaN width, not only zero or negative ones.
    const double width = std::min(paint.lineWidth.evaluate(context), kMaxLineWidth) * m_ratio;
    if (!(width > 0))
        return {.drawn = false};
    const QColor color = withOpacity(paint.lineColor.evaluate(context), paint.lineOpacity.evaluate(context));
    const QList<double> dashes = paint.lineDasharray.evaluate(context);
    FeatureLook look;
    look.reach = width / 2;
    // Above kHairline the pen is a real stroke. At or below it, the pen is a one-pixel cosmetic
    // pen whose alpha is scaled by the width, so a 0.5-pixel line draws one pixel at half its
    // alpha and a 1.2-pixel line draws at full alpha.
    if (width > kHairline) {
        look.pen = QPen(color, width, Qt::SolidLine, capOf(m_layer.layout.lineCap.evaluate(context)),
                        joinOf(m_layer.layout.lineJoin.evaluate(context)));
    } else {
        look.pen = QPen(withOpacity(color, std::min(width, 1.0)), 1);
        look.pen.setCosmetic(true);
    }
    if (!dashes.empty())
        look.pen.setDashPattern(dashPattern(dashes, width > kHairline ? 1.0 : width));
    return look;
}

FeatureLook LayerLook::circle(const ExpressionContext& context) const
{
    const StylePaint& paint = m_layer.paint;
    // Negative sizes clamp to 0. With both the radius and the stroke at 0, nothing is drawn.
    const double radius = std::clamp(paint.circleRadius.evaluate(context), 0.0, kMaxCircleRadius) * m_ratio;
    const double stroke = std::clamp(paint.circleStrokeWidth.evaluate(context), 0.0, kMaxLineWidth) * m_ratio;
    if (radius <= 0 && stroke <= 0)
        return {.drawn = false};
    FeatureLook look;
    look.brush = withOpacity(paint.circleColor.evaluate(context), paint.circleOpacity.evaluate(context));
    // The stroke lies outside the radius.
    look.radius = radius + stroke / 2;
    // For example, radius 4 with stroke 2 gives a path of radius 5 whose pen reaches out to 6.
    look.reach = radius + stroke;
    if (stroke > 0)
        look.pen = QPen(withOpacity(paint.circleStrokeColor.evaluate(context), paint.circleStrokeOpacity.evaluate(context)),
                        stroke);
    return look;
}

} // namespace map::detail
