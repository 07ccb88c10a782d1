/*
 * Chooses the tile level for a zoom, lists the tiles covering a possibly rotated view, and draws
 * them. visibleTiles and composeTiles share one world frame: transform.worldSize() split into
 * 2^level tiles, with positions relative to the projected centre. Tiles keep unwrapped x for
 * placement, and composeTiles wraps x only to look images up. Missing tiles are drawn from a
 * cropped ancestor.
 */
#include "TileGrid.h"

#include "Rotation.h"
#include "map/Mercator.h"

#include <algorithm>
#include <cmath>

namespace map::detail {

namespace {

// More tiles than this in one view are not drawn (only a view of absurd size needs them).
constexpr std::size_t kMaxVisibleTiles = 1024;

} // namespace

int tileLevel(double zoom, int tilePoints)
{
    // Tile points are clamped to [64, 1024], and smaller tiles give a larger offset, so a deeper
    // level. The rounded level is clamped between 0 and the level matching kMaxZoom.
    const double offset = std::log2(mercator::kWorldSize / std::clamp(tilePoints, 64, 1024));
    return int(std::clamp(std::lround(zoom + offset), 0L, std::lround(Transform::kMaxZoom + offset)));
}

TileId wrapped(const TileId& tile)
{
    const int n = 1 << tile.z;
    // The double modulo keeps negative x in range. At z=2, x=-1 gives 3 and x=5 gives 1.
    return {tile.z, ((tile.x % n) + n) % n, tile.y};
}

std::vector<TileId> visibleTiles(const Transform& transform, int level)
{
    const int count = 1 << level;
    const double tileWorld = transform.worldSize() / count;
    const QPointF center = transform.project(transform.center());
    const QPointF centerPoint = transform.centerPoint();
    const QSizeF size = transform.size();
    double minX = center.x(), maxX = center.x(), minY = center.y(), maxY = center.y();
    for (const QPointF corner : {QPointF(0, 0), QPointF(size.width(), 0), QPointF(0, size.height()),
                                 QPointF(size.width(), size.height())}) {
        // Each view corner's offset from centerPoint is rotated by the bearing into world space.
        // The box around the four corners and the centre then covers the rotated view.
        const QPointF world = center + rotated(corner - centerPoint, transform.bearing());
        minX = std::min(minX, world.x());
        maxX = std::max(maxX, world.x());
        minY = std::min(minY, world.y());
        maxY = std::max(maxY, world.y());
    }
    const auto first = [&](double v) { return std::floor(v / tileWorld); };
    // Using ceil minus 1 means an edge exactly on a tile border adds no tile. For example, maxX =
    // 2*tileWorld gives column 1, not 2.
    const auto last = [&](double v) { return std::ceil(v / tileWorld) - 1; };
    const double y0 = std::max(0.0, first(minY));
    const double y1 = std::min(count - 1.0, last(maxY));
    // Rows are clamped to the world. Columns are clamped to [-2*count, 3*count], so a very wide
    // view lists a bounded number of world copies, and both loops also stop at kMaxVisibleTiles.
    const double x0 = std::max(first(minX), -2.0 * count);
    const double x1 = std::min(last(maxX), 3.0 * count);
    std::vector<TileId> tiles;
    for (double y = y0; y <= y1 && tiles.size() < kMaxVisibleTiles; ++y) {
        for (double x = x0; x <= x1 && tiles.size() < kMaxVisibleTiles; ++x)
            tiles.push_back({level, int(x), int(y)});
    }
    const auto distance = [&](const TileId& tile) {
        const QPointF middle((tile.x + 0.5) * tileWorld, (tile.y + 0.5) * tileWorld);
        const QPointF d = middle - center;
        return d.x() * d.x() + d.y() * d.y();
    };
    // Sorts by the squared distance from each tile's middle to the projected centre, in unwrapped
    // world coordinates.
    std::ranges::sort(tiles, [&](const TileId& a, const TileId& b) { return distance(a) < distance(b); });
    return tiles;
}

void markOpaque(QImage& image)
{
    // Only premultiplied ARGB is inspected. The first pixel with alpha below 255 leaves the format
    // as it was.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return;
        }
    }
    // For fully opaque premultiplied pixels, the ARGB32 and RGB32 bytes are the same, so only the
    // format label changes.
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

bool composeTiles(QPainter& painter, const Transform& transform, const std::vector<TileId>& tiles,
                  const std::function<std::optional<QImage>(const TileId&)>& find,
                  const std::function<void(const TileId&)>& missing, qreal opacity)
{
    if (tiles.empty())
        return true;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // The tile size comes from the first tile's level, so every tile is taken to share it.
    const double tileWorld = transform.worldSize() / (1 << tiles.front().z);
    const QPointF center = transform.project(transform.center());
    const bool upright = transform.bearing() == 0;
    // Moving the origin to the view centre and rotating lets each target rectangle be given
    // relative to the projected centre.
    painter.translate(transform.centerPoint());
    painter.rotate(-transform.bearing());
    bool complete = true;
    for (const auto& tile : tiles) {
        const TileId id = wrapped(tile);
        auto image = find(id);
        QRectF source;
        if (image) {
            source = QRectF(0, 0, image->width(), image->height());
        } else {
            complete = false;
            missing(id);
            // Climbs the ancestors until find returns an image or the level drops below 0.
            for (TileId ancestor = id.parent(); ancestor.z >= 0 && !image; ancestor = ancestor.parent()) {
                image = find(ancestor);
                if (!image)
                    continue;
                const int depth = id.z - ancestor.z;
                const double size = double(image->width()) / (1 << depth);
                // Crops the part of the ancestor's image that covers this tile. For example, tile
                // z=5, x=13, y=6 with an ancestor at z=3, x=3, y=1 gives depth 2. With a 256-wide
                // image, size is 64 and the source is (64, 128, 64, 64).
                source = QRectF((id.x - (ancestor.x << depth)) * size, (id.y - (ancestor.y << depth)) * size, size, size);
            }
        }
        if (!image)
            continue;
        // The unwrapped tile places copies across the antimeridian where they are seen.
        QRectF target(QPointF(tile.x * tileWorld, tile.y * tileWorld) - center, QSizeF(tileWorld, tileWorld));
        if (upright) {
            // Whole view points on both edges, so that neighbouring tiles meet without a seam.
            const QPointF offset = transform.centerPoint();
            // The edges are rounded in view points and then shifted back into the translated
            // frame. This is done only when upright, since a rotation would not keep the edges on
            // whole points.
            target = QRectF(QPointF(std::round(target.left() + offset.x()), std::round(target.top() + offset.y())),
                            QPointF(std::round(target.right() + offset.x()), std::round(target.bottom() + offset.y())))
                         .translated(-offset);
        }
        // Smoothing is used only when the drawn size differs from the image's own size in points,
        // or when the view is rotated.
        const bool scaled = std::abs(target.width() - source.width() / image->devicePixelRatio()) > 0.01;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled || !upright);
        painter.drawImage(target, *image, source);
    }
    painter.restore();
    // Returns false when any tile lacked its own image, even if an ancestor filled its place.
    return complete;
}

} // namespace map::detail
