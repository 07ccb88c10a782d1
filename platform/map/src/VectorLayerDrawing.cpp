/*
 * Draws one layer of a vector tile into a renderer tile. The data tile may be coarser than the
 * tile being drawn, in which case only part of it is shown, enlarged. VectorProjector maps the
 * tile's extent units to renderer pixels and clips rings and lines to a margin around the tile.
 * drawVectorLayer groups fill, line and circle paths by look. collectLabels turns a symbol layer's
 * features into text labels, ordered by sort key when one is set.
 */
#include "VectorLayerDrawing.h"

#include "Clipping.h"
#include "FeatureBounds.h"
#include "map/TextFontHint.h"
#include "map/VectorTileFeatureAccess.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <span>

namespace map::detail {

namespace {

// Projected points closer than this many pixels to the last kept one are dropped.
constexpr double kMinStep = 0.25;

// Maps a source tile's extent units to the pixels of a renderer tile.
class VectorProjector {
public:
    // zoomIn is the number of renderer tiles across one data tile. A data tile at z10 drawn at z12
    // gives 4. With extent 4096 and 512 pixels the scale is 0.5, and for tile x = 4*dataTile.x + 1
    // the x offset is -512. An extent of 0 is treated as 1.
    VectorProjector(const VectorTilePlace& place, quint32 extent) : m_pixels(place.pixels)
    {
        const double zoomIn = std::ldexp(1.0, place.tile.z - place.dataTile.z);
        m_scale = place.pixels * zoomIn / std::max<quint32>(extent, 1);
        m_offsetX = (place.dataTile.x * zoomIn - place.tile.x) * place.pixels;
        m_offsetY = (place.dataTile.y * zoomIn - place.tile.y) * place.pixels;
    }

    QRectF pixelRect(double margin) const { return {-margin, -margin, m_pixels + 2 * margin, m_pixels + 2 * margin}; }
    QPointF project(const QPoint& point) const { return {point.x() * m_scale + m_offsetX, point.y() * m_scale + m_offsetY}; }

    // The part's bounds in pixels.
    QRectF bounds(const std::vector<QPoint>& part) const
    {
        int minX = part.front().x(), maxX = minX, minY = part.front().y(), maxY = minY;
        for (const QPoint& point : part) {
            minX = std::min(minX, point.x());
            maxX = std::max(maxX, point.x());
            minY = std::min(minY, point.y());
            maxY = std::max(maxY, point.y());
        }
        return QRectF(project(QPoint(minX, minY)), project(QPoint(maxX, maxY)));
    }

    // The part in pixels, without points that hardly move; the last point always stays.
    std::span<const QPointF> project(const std::vector<QPoint>& part)
    {
        m_projected.clear();
        for (std::size_t i = 0; i < part.size(); ++i) {
            const QPointF point = project(part[i]);
            if (!m_projected.empty() && i + 1 < part.size()) {
                const QPointF step = point - m_projected.back();
                if (std::abs(step.x()) + std::abs(step.y()) < kMinStep)
                    continue;
            }
            m_projected.push_back(point);
        }
        return m_projected;
    }

    // Rings whose bounds miss the clip box are skipped before projection. Clipping runs only when
    // the bounds reach outside the box.
    void addRing(QPainterPath& path, const std::vector<QPoint>& ring, const QRectF& clip)
    {
        if (ring.size() < 3)
            return;
        const QRectF bounds = this->bounds(ring);
        if (!touches(bounds, clip))
            return;
        std::span<const QPointF> points = project(ring);
        if (!clip.contains(bounds)) {
            clipRing(points, clip, m_clipped, m_scratch);
            points = m_clipped;
        }
        if (points.size() < 3)
            return;
        path.moveTo(points[0]);
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        path.closeSubpath();
    }

    void addLine(QPainterPath& path, const std::vector<QPoint>& line, const QRectF& clip, bool closed)
    {
        if (line.size() < 2)
            return;
        if (!touches(bounds(line), clip))
            return;
        auto points = project(line);
        // A polygon ring drawn as a line gets its first projected point appended, which the step
        // filter never drops, so the outline closes.
        if (closed) {
            m_projected.push_back(m_projected.front());
            points = m_projected;
        }
        addClippedLine(path, points, clip);
    }

    void addCircles(QPainterPath& path, const std::vector<QPoint>& points, double radius, const QRectF& clip) const
    {
        for (const QPoint& unit : points) {
            const QPointF point = project(unit);
            if (clip.contains(point))
                path.addEllipse(point, radius, radius);
        }
    }

private:
    double m_pixels;
    double m_scale = 1;
    double m_offsetX = 0;
    double m_offsetY = 0;
    std::vector<QPointF> m_projected;
    std::vector<QPointF> m_clipped;
    std::vector<QPointF> m_scratch;
};

// Symbol layers and all other types draw no paths here. Labels come from collectLabels instead.
bool drawsType(StyleLayer::Type layer, GeometryType geometry)
{
    switch (layer) {
    case StyleLayer::Type::Fill:
        return geometry == GeometryType::Polygon;
    case StyleLayer::Type::Line:
        return geometry == GeometryType::LineString || geometry == GeometryType::Polygon;
    case StyleLayer::Type::Circle:
        return geometry == GeometryType::Point;
    default:
        return false;
    }
}

QString transformed(QString text, TextTransform transform)
{
    switch (transform) {
    case TextTransform::Uppercase:
        return text.toUpper();
    case TextTransform::Lowercase:
        return text.toLower();
    case TextTransform::None:
        break;
    }
    return text;
}

// Where a point label of a line or polygon stands: the middle vertex of a line, the middle of
// the bounds of a polygon's first ring.
QPointF labelPoint(const VectorTileFeature& feature, const VectorProjector& projector)
{
    const auto& part = feature.geometry.front();
    if (feature.type == GeometryType::Polygon)
        return projector.bounds(part).center();
    return projector.project(part[part.size() / 2]);
}

} // namespace

// Returns nothing when a shared look is not drawn. The filter is evaluated only when it does not
// match everything.
LookPaths drawVectorLayer(const StyleLayer& style, const VectorTileLayer& layer, const VectorTilePlace& place)
{
    const LayerLook looks(style, place.zoom, place.ratio);
    std::optional<FeatureLook> shared;
    if (!looks.perFeature()) {
        shared = looks.of(nullptr);
        if (!shared->drawn)
            return {};
    }
    VectorProjector projector(place, layer.extent);
    LookPaths paths;
    QHash<FeatureLook, std::size_t> pathOfLook;
    const auto pathFor = [&](const FeatureLook& look) -> QPainterPath& {
        std::size_t index = pathOfLook.value(look, paths.size());
        if (index == paths.size()) {
            pathOfLook.insert(look, index);
            paths.emplace_back(look, QPainterPath()).second.setFillRule(Qt::WindingFill);
        }
        return paths[index].second;
    };
    const bool needsFilter = !style.filter.matchesAll();
    for (const VectorTileFeature& feature : layer.features) {
        if (!drawsType(style.type, feature.type) || feature.geometry.empty())
            continue;
        const VectorTileFeatureAccess access(layer, feature);
        if (needsFilter && !style.filter.matches(access, place.zoom))
            continue;
        const FeatureLook look = shared ? *shared : looks.of(&access);
        if (!look.drawn)
            continue;
        const QRectF clip = projector.pixelRect(4 + look.reach);
        if (style.type == StyleLayer::Type::Fill) {
            // An outline follows the rings, not the edges where they were cut to the tile.
            FeatureLook area = look;
            area.pen = Qt::NoPen;
            QPainterPath* outline = nullptr;
            if (look.pen.style() != Qt::NoPen) {
                FeatureLook edge = look;
                edge.brush = Qt::NoBrush;
                // Looking up the area path first creates it ahead of the outline, so the fill is
                // drawn below the outline. The later pathFor(area) then only finds it, so `paths`
                // does not grow and the outline pointer stays valid.
                pathFor(area);
                outline = &pathFor(edge);
            }
            QPainterPath& path = pathFor(area);
            for (const auto& part : feature.geometry) {
                projector.addRing(path, part, clip);
                if (outline)
                    projector.addLine(*outline, part, projector.pixelRect(4), true);
            }
            continue;
        }
        QPainterPath& path = pathFor(look);
        for (const auto& part : feature.geometry) {
            if (part.empty())
                continue;
            if (style.type == StyleLayer::Type::Line)
                projector.addLine(path, part, clip, feature.type == GeometryType::Polygon);
            else
                projector.addCircles(path, part, look.radius, clip);
        }
    }
    return paths;
}

// Returns whether the layer may have icons. Text that is a constant empty string yields no labels.
// Labels are appended after any labels already in `labels`.
bool collectLabels(const StyleLayer& style, const VectorTileLayer& layer, const VectorTilePlace& place,
                   std::vector<Label>& labels)
{
    const StyleLayout& layout = style.layout;
    const StylePaint& paint = style.paint;
    const bool icons = !layout.iconImage.isConstant() || !layout.iconImage.constant().isEmpty();
    if (layout.textField.isConstant() && layout.textField.constant().isEmpty())
        return icons;
    VectorProjector projector(place, layer.extent);
    const QRectF tileRect = projector.pixelRect(0);
    const double zoom = place.zoom;
    const qreal ratio = place.ratio;
    const bool needsFilter = !style.filter.matchesAll();
    const bool fontPerFeature = layout.textFont.dependsOnFeature();
    // The font hint is read once for the layer unless the font depends on the feature.
    const TextFontHint layerHint = TextFontHint::of(layout.textFont.at(zoom));
    std::vector<std::pair<double, Label>> sorted;
    for (const VectorTileFeature& feature : layer.features) {
        if (feature.geometry.empty() || feature.geometry.front().empty())
            continue;
        const VectorTileFeatureAccess access(layer, feature);
        if (needsFilter && !style.filter.matches(access, zoom))
            continue;
        const ExpressionContext context{zoom, &access};
        const QString text = transformed(layout.textField.evaluate(context).trimmed(), layout.textTransform.evaluate(context));
        if (text.isEmpty())
            continue;
        Label label;
        label.text = text;
        label.placement = layout.symbolPlacement.evaluate(context);
        // The size is clamped to 1..128 and scaled by the pixel ratio. Letter spacing, max width
        // and offset are given in ems, so they are multiplied by this size.
        const double size = std::clamp(layout.textSize.evaluate(context), 1.0, 128.0) * ratio;
        const TextFontHint hint = fontPerFeature ? TextFontHint::of(layout.textFont.evaluate(context)) : layerHint;
        label.font.setPixelSize(std::max(1, int(std::lround(size))));
        label.font.setWeight(hint.weight);
        label.font.setItalic(hint.italic);
        label.letterSpacing = layout.textLetterSpacing.evaluate(context) * size;
        label.maxWidth = std::max(0.0, layout.textMaxWidth.evaluate(context)) * size;
        label.anchor = layout.textAnchor.evaluate(context);
        label.offset = layout.textOffset.evaluate(context) * size;
        label.spacing = std::max(1.0, layout.symbolSpacing.evaluate(context)) * ratio;
        label.color = paint.textColor.evaluate(context);
        label.opacity = std::clamp(paint.textOpacity.evaluate(context), 0.0, 1.0);
        label.haloColor = paint.textHaloColor.evaluate(context);
        label.haloWidth = std::clamp(paint.textHaloWidth.evaluate(context), 0.0, 16.0) * ratio;
        label.allowOverlap = layout.textAllowOverlap.evaluate(context);
        label.ignorePlacement = layout.textIgnorePlacement.evaluate(context);
        const double key = layout.symbolSortKey ? layout.symbolSortKey->evaluate(context) : 0.0;
        if (label.placement == SymbolPlacement::Point) {
            // Each point of a point feature gives its own copy of the label, but only when it
            // falls inside the tile.
            if (feature.type == GeometryType::Point) {
                for (const QPoint& point : feature.geometry.front()) {
                    label.point = projector.project(point);
                    if (tileRect.contains(label.point))
                        sorted.emplace_back(key, label);
                }
            } else {
                label.point = labelPoint(feature, projector);
                if (tileRect.contains(label.point))
                    sorted.emplace_back(key, std::move(label));
            }
            continue;
        }
        // Line placement needs lines or rings, so points are skipped. Each piece of a part clipped
        // to the tile that keeps at least 2 points gets its own copy of the label.
        if (feature.type == GeometryType::Point)
            continue;
        for (const auto& part : feature.geometry) {
            if (part.size() < 2 || !touches(projector.bounds(part), tileRect))
                continue;
            for (auto& piece : clipLine(projector.project(part), tileRect)) {
                if (piece.size() < 2)
                    continue;
                label.line = QPolygonF(QList<QPointF>(piece.begin(), piece.end()));
                sorted.emplace_back(key, label);
            }
        }
    }
    // A stable sort keeps features with equal keys in their original order. Without a sort key,
    // the feature order is used.
    if (layout.symbolSortKey)
        std::ranges::stable_sort(sorted, {}, &std::pair<double, Label>::first);
    for (auto& [key, label] : sorted)
        labels.push_back(std::move(label));
    return icons;
}

} // namespace map::detail
