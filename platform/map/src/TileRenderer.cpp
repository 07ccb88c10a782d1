/*
 * Turns a style and source data into the drawing of one tile. prepare walks the style layers in
 * order. Background layers become full-tile rectangles. Vector source layers go through
 * drawVectorLayer and collectLabels. Layers of other sources with features go through drawLayer,
 * which projects unit-square geometry with a TileProjector. paint draws the collected paths in
 * layer order and then places the labels on top. render combines both into an image at the
 * renderer's device pixel ratio.
 */
#include "map/TileRenderer.h"

#include "Clipping.h"
#include "FeatureBounds.h"
#include "LayerLook.h"
#include "VectorLayerDrawing.h"
#include "map/GeoJsonFeatureAccess.h"
#include "map/LabelPlacer.h"
#include "map/Mercator.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace map {

namespace {

// Projected points closer than this many pixels to the last kept one are dropped.
constexpr double kMinStep = 0.25;

// Maps the unit square to the pixels of one tile and collects its clipped paths.
class TileProjector {
public:
    // m_scale is the world's width in pixels at the tile's level, and the origin is the tile's
    // top-left corner in those pixels. At z = 2 with 512 px tiles the scale is 2048, and tile x =
    // 1 starts at 512.
    TileProjector(const TileId& tile, int tilePixels)
        : m_scale(std::ldexp(double(tilePixels), tile.z)), m_originX(double(tile.x) * tilePixels),
          m_originY(double(tile.y) * tilePixels), m_pixels(tilePixels)
    {
    }

    // The tile with `margin` pixels around it, in pixels and on the unit square.
    QRectF pixelRect(double margin) const { return {-margin, -margin, m_pixels + 2 * margin, m_pixels + 2 * margin}; }
    // The margin box of pixelRect expressed on the unit square, so it can be compared with feature
    // bounds before any projection.
    QRectF unitRect(double margin) const
    {
        return {(m_originX - margin) / m_scale, (m_originY - margin) / m_scale, (m_pixels + 2 * margin) / m_scale,
                (m_pixels + 2 * margin) / m_scale};
    }

    // Geometry that reaches beyond the antimeridian is drawn once more a world to the side.
    // `unitClip` is the box on the unit square outside which nothing needs drawing.
    void setWorld(double offset, const QRectF& unitClip)
    {
        m_offsetX = offset * m_scale - m_originX;
        m_unitClip = unitClip.translated(-offset, 0);
    }

    // A fill draws polygons; a line draws line strings and the outlines of polygons.
    void addFeature(QPainterPath& path, const Feature& feature, bool fill, const QRectF& clip, bool needsClip)
    {
        for (std::size_t i = 0; i < feature.parts.size(); ++i) {
            const auto& part = feature.parts[i];
            const auto& stretches = feature.stretchBounds[i];
            if (part.size() < 2)
                continue;
            if (fill) {
                addRing(path, needsClip ? nearPoints(part, stretches) : std::span(part), clip, needsClip);
                continue;
            }
            addLine(path, part, stretches, clip, needsClip);
            // A polygon ring drawn as a line gets its closing segment added when its last point
            // differs from its first.
            if (feature.kind == Feature::Kind::Polygon && part.front() != part.back()) {
                const QPointF closing[] = {part.back(), part.front()};
                detail::addClippedLine(path, project(closing), clip);
            }
        }
    }

    // A circle of `radius` pixels around each point inside `clip`.
    void addCircles(QPainterPath& path, const Feature& feature, double radius, const QRectF& clip) const
    {
        for (const auto& part : feature.parts) {
            for (const QPointF& unit : part) {
                const QPointF point(unit.x() * m_scale + m_offsetX, unit.y() * m_scale - m_originY);
                if (clip.contains(point))
                    path.addEllipse(point, radius, radius);
            }
        }
    }

private:
    bool near(const QRectF& stretch) const { return detail::touches(stretch, m_unitClip); }

    // The ring with each stretch that lies wholly beyond the clip box cut down to its two
    // ends. The box is convex, so the straight cut stays beyond it as the stretch did, and
    // clipping gives the same shape from far fewer points.
    std::span<const QPointF> nearPoints(const std::vector<QPointF>& ring, const std::vector<QRectF>& stretches)
    {
        m_near.clear();
        for (std::size_t s = 0; s < stretches.size(); ++s) {
            const std::size_t start = s * Feature::kStretch;
            const std::size_t end = std::min(start + Feature::kStretch, ring.size() - 1);
            if (near(stretches[s]))
                m_near.insert(m_near.end(), ring.begin() + std::ptrdiff_t(start), ring.begin() + std::ptrdiff_t(end));
            else
                m_near.push_back(ring[start]);
        }
        m_near.push_back(ring.back());
        return m_near;
    }

    // The part in pixels, without points that hardly move; the last point always stays.
    std::span<const QPointF> project(std::span<const QPointF> part)
    {
        m_projected.clear();
        for (std::size_t i = 0; i < part.size(); ++i) {
            const QPointF point(part[i].x() * m_scale + m_offsetX, part[i].y() * m_scale - m_originY);
            if (!m_projected.empty() && i + 1 < part.size()) {
                const QPointF step = point - m_projected.back();
                if (std::abs(step.x()) + std::abs(step.y()) < kMinStep)
                    continue;
            }
            m_projected.push_back(point);
        }
        return m_projected;
    }

    // The clip output is written to m_clipped. A ring left with fewer than 3 points is not drawn.
    void addRing(QPainterPath& path, std::span<const QPointF> ring, const QRectF& clip, bool needsClip)
    {
        auto points = project(ring);
        if (needsClip) {
            detail::clipRing(points, clip, m_clipped, m_scratch);
            points = m_clipped;
        }
        if (points.size() < 3)
            return;
        path.moveTo(points[0]);
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        path.closeSubpath();
    }

    // Draws each run of neighbouring stretches near the clip box; the rest is left out.
    void addLine(QPainterPath& path, const std::vector<QPointF>& line, const std::vector<QRectF>& stretches,
                 const QRectF& clip, bool needsClip)
    {
        if (!needsClip) {
            detail::addClippedLine(path, project(line), clip);
            return;
        }
        // A run of near stretches s..t-1 draws points s*kStretch through t*kStretch, capped at the
        // last index. The run's last point is the start of the next stretch, so no segment is
        // lost. Were kStretch 4, stretches 1 and 2 would draw points 4 to 12.
        for (std::size_t s = 0; s < stretches.size();) {
            if (!near(stretches[s])) {
                ++s;
                continue;
            }
            const std::size_t start = s * Feature::kStretch;
            while (s < stretches.size() && near(stretches[s]))
                ++s;
            const std::size_t end = std::min(s * Feature::kStretch, line.size() - 1);
            detail::addClippedLine(path, project(std::span(line).subspan(start, end - start + 1)), clip);
        }
    }

private:
    double m_scale;
    double m_originX;
    double m_originY;
    double m_pixels;
    // World 0 applies until setWorld is called.
    double m_offsetX = -m_originX;
    QRectF m_unitClip;
    // Working buffers. clear keeps their storage between features.
    std::vector<QPointF> m_near;
    std::vector<QPointF> m_projected;
    std::vector<QPointF> m_clipped;
    std::vector<QPointF> m_scratch;
};

// Background color and opacity are both evaluated at the given zoom.
QColor backgroundOf(const StyleLayer& layer, double zoom)
{
    return detail::withOpacity(layer.paint.backgroundColor.at(zoom), layer.paint.backgroundOpacity.at(zoom));
}

using LookPaths = std::vector<std::pair<detail::FeatureLook, QPainterPath>>;

// The paths of a fill, line or circle layer, one for each look its features have (one for all
// when nothing depends on the feature), in the order of the looks' first features.
LookPaths drawLayer(const StyleLayer& layer, const FeatureCollection& features, double zoom, qreal ratio,
                    TileProjector& projector)
{
    const detail::LayerLook looks(layer, zoom, ratio);
    std::optional<detail::FeatureLook> shared;
    if (!looks.perFeature()) {
        shared = looks.of(nullptr);
        if (!shared->drawn)
            return {};
    }
    const bool fill = layer.type == StyleLayer::Type::Fill;
    const bool circle = layer.type == StyleLayer::Type::Circle;
    // A coarse box built with the largest reach any look can have. Features outside it are dropped
    // before their filter and look are evaluated.
    const QRectF reachable = projector.unitRect(4 + (shared ? shared->reach : looks.maxReach()));
    LookPaths paths;
    QHash<detail::FeatureLook, std::size_t> pathOfLook;
    // Features with equal looks share one path, and the paths keep the order in which their looks
    // first appear.
    const auto pathFor = [&](const detail::FeatureLook& look) -> QPainterPath& {
        std::size_t index = pathOfLook.value(look, paths.size());
        if (index == paths.size()) {
            pathOfLook.insert(look, index);
            paths.emplace_back(look, QPainterPath()).second.setFillRule(Qt::WindingFill);
        }
        return paths[index].second;
    };
    for (const auto& feature : features.features) {
        if (circle != (feature.kind == Feature::Kind::Point) || (fill && feature.kind != Feature::Kind::Polygon))
            continue;
        const GeoJsonFeatureAccess access(feature);
        std::optional<detail::FeatureLook> own;
        for (const double world : {-1.0, 0.0, 1.0}) {
            const QRectF bounds = feature.bounds.translated(world, 0);
            if (!detail::touches(bounds, reachable))
                continue;
            // The filter and look are evaluated once per feature, at the first world copy that
            // reaches the box. A failed filter or a look that is not drawn ends all worlds for
            // that feature.
            if (!own) {
                if (!layer.filter.matches(access, zoom))
                    break;
                own = shared ? *shared : looks.of(&access);
                if (!own->drawn)
                    break;
            }
            // The feature's own reach, rather than the largest reach, sets the clip box used for
            // drawing.
            const double margin = 4 + own->reach;
            const QRectF unitClip = projector.unitRect(margin);
            if (!detail::touches(bounds, unitClip))
                continue;
            QPainterPath& path = pathFor(*own);
            projector.setWorld(world, unitClip);
            if (circle)
                projector.addCircles(path, feature, own->radius, projector.pixelRect(margin));
            else
                projector.addFeature(path, feature, fill, projector.pixelRect(margin), !unitClip.contains(bounds));
        }
    }
    return paths;
}

} // namespace

// Uses default Options.
TileRenderer::TileRenderer(std::shared_ptr<const Style> style, int tilePoints, qreal devicePixelRatio)
    : TileRenderer(std::move(style), tilePoints, devicePixelRatio, Options())
{
}

// Tile points are clamped to 64..1024 and the pixel ratio to 0.5..4. Vector source ids are
// gathered once for prepare's background test.
TileRenderer::TileRenderer(std::shared_ptr<const Style> style, int tilePoints, qreal devicePixelRatio, Options options)
    : m_style(std::move(style)), m_tilePoints(std::clamp(tilePoints, 64, 1024)),
      m_devicePixelRatio(std::clamp(devicePixelRatio, 0.5, 4.0)), m_options(options)
{
    for (const auto& [id, source] : m_style->sources) {
        if (source.type == StyleSource::Type::Vector)
            m_vectorSources.append(id);
    }
    QStringList icons;
    // Symbol layers whose icon image may be non-empty are collected only to warn once, naming the
    // first of them.
    for (const auto& layer : m_style->layers) {
        if (layer.type == StyleLayer::Type::Symbol
            && (!layer.layout.iconImage.isConstant() || !layer.layout.iconImage.constant().isEmpty()))
            icons.append(layer.id);
    }
    if (!icons.isEmpty())
        qWarning("map: the icons of %lld symbol layers are not drawn (no sprite is read), e.g. of layer \"%s\"",
                 qlonglong(icons.size()), qUtf8Printable(icons.front()));
}

// For example, 256 points at ratio 1.5 give 384 pixels.
int TileRenderer::tilePixels() const
{
    return int(std::lround(m_tilePoints * m_devicePixelRatio));
}

// When tilePoints equals kWorldSize the style zoom equals the level. Each halving of tilePoints
// lowers the style zoom by one.
double TileRenderer::styleZoom(int level) const
{
    return level - std::log2(mercator::kWorldSize / m_tilePoints);
}

// The last background layer shown at `zoom` wins. Without one the result is transparent.
QColor TileRenderer::background(double zoom) const
{
    QColor color(Qt::transparent);
    for (const auto& layer : m_style->layers) {
        if (layer.type == StyleLayer::Type::Background && layer.showsAt(zoom))
            color = backgroundOf(layer, zoom);
    }
    return color;
}

TileDrawing TileRenderer::prepare(const TileId& tile, const VectorTileSet& data) const
{
    TileDrawing drawing;
    const double zoom = styleZoom(tile.z);
    const int pixels = tilePixels();
    drawing.tileRect = QRectF(0, 0, pixels, pixels);
    TileProjector projector(tile, pixels);
    // With backgroundsNeedData set, backgrounds are drawn only when the style has no vector source
    // or some source in `data` holds a tile.
    const bool drawsBackground = !m_options.backgroundsNeedData || m_vectorSources.isEmpty()
                              || std::ranges::any_of(data, [](const auto& entry) { return entry.second.tile != nullptr; });
    for (const auto& layer : m_style->layers) {
        if (!layer.showsAt(zoom) || layer.type == StyleLayer::Type::Raster)
            continue;
        if (layer.type == StyleLayer::Type::Background) {
            if (!drawsBackground)
                continue;
            QPainterPath path;
            path.addRect(0, 0, pixels, pixels);
            drawing.items.push_back({std::move(path), backgroundOf(layer, zoom), Qt::NoPen});
            continue;
        }
        const auto source = m_style->sources.find(layer.source);
        // A filter that ignores feature properties is tested once here for the whole layer.
        if (source == m_style->sources.end() || (!layer.filter.dependsOnFeature() && !layer.filter.matchesAt(zoom)))
            continue;
        if (source->second.type == StyleSource::Type::Vector) {
            const auto held = data.find(layer.source);
            // Vector layers are drawn only when `data` holds a tile for their source and that tile
            // has the named source layer.
            if (held == data.end() || !held->second.tile)
                continue;
            const VectorTileLayer* tileLayer = held->second.tile->layer(layer.sourceLayer);
            if (!tileLayer)
                continue;
            const detail::VectorTilePlace place{tile, held->second.id, pixels, zoom, m_devicePixelRatio};
            if (layer.type == StyleLayer::Type::Symbol) {
                detail::collectLabels(layer, *tileLayer, place, drawing.labels);
                continue;
            }
            for (auto& [look, path] : detail::drawVectorLayer(layer, *tileLayer, place)) {
                if (!path.isEmpty())
                    drawing.items.push_back({std::move(path), look.brush, look.pen});
            }
            continue;
        }
        // Symbol layers of non-vector sources produce nothing here.
        if (layer.type == StyleLayer::Type::Symbol || !source->second.features)
            continue;
        for (auto& [look, path] : drawLayer(layer, *source->second.features, zoom, m_devicePixelRatio, projector)) {
            if (!path.isEmpty())
                drawing.items.push_back({std::move(path), look.brush, look.pen});
        }
    }
    return drawing;
}

// Items are drawn in the order prepare added them, and labels come last, above every item. The
// label placer is limited to the tile's rectangle.
void TileRenderer::paint(const TileDrawing& drawing, QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& item : drawing.items) {
        painter.setPen(item.pen);
        painter.setBrush(item.brush);
        painter.drawPath(item.path);
    }
    if (drawing.labels.empty())
        return;
    LabelPlacer placer(drawing.tileRect);
    for (const Label& label : drawing.labels)
        placer.place(label);
    placer.paint(painter);
}

QImage TileRenderer::render(const TileId& tile, const VectorTileSet& data) const
{
    QImage image(tilePixels(), tilePixels(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paint(prepare(tile, data), painter);
    }
    // The ratio is set after painting, so drawing uses the image's device pixels.
    image.setDevicePixelRatio(m_devicePixelRatio);
    return image;
}

} // namespace map
