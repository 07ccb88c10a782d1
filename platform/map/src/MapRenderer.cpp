#include "map/MapRenderer.h"

#include "Rotation.h"
#include "map/Mercator.h"
#include "map/TileRenderer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace map {

namespace {

// More tiles than this in one view are not drawn (only a view of absurd size needs them).
constexpr std::size_t kMaxVisibleTiles = 1024;

TileId wrapped(const TileId& tile)
{
    const int n = 1 << tile.z;
    return {tile.z, ((tile.x % n) + n) % n, tile.y};
}

} // namespace

struct MapRenderer::State {
    explicit State(qint64 cacheBytes) : cache(cacheBytes) {}

    std::mutex mutex;
    std::shared_ptr<const TileRenderer> renderer;
    quint64 generation = 0;
    std::unordered_set<TileId> wanted;
    std::unordered_set<TileId> pending;
    std::function<void()> tileReady;
    qint64 rendered = 0;
    TileCache cache;
};

MapRenderer::MapRenderer(std::shared_ptr<const Style> style) : MapRenderer(std::move(style), Options()) {}

MapRenderer::MapRenderer(std::shared_ptr<const Style> style, Options options)
    : m_options(options), m_state(std::make_shared<State>(options.cacheBytes))
{
    m_pool.setMaxThreadCount(std::max(1, options.threads));
    setStyle(std::move(style));
}

MapRenderer::~MapRenderer()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->tileReady = nullptr;
        m_state->wanted.clear();
    }
    m_pool.clear();
    m_pool.waitForDone();
}

void MapRenderer::setStyle(std::shared_ptr<const Style> style)
{
    auto renderer = std::make_shared<const TileRenderer>(std::move(style), m_options.tilePoints,
                                                         m_options.devicePixelRatio);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->renderer = std::move(renderer);
        ++m_state->generation;
        m_state->wanted.clear();
    }
    m_state->cache.clear();
}

std::shared_ptr<const Style> MapRenderer::style() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->renderer->style();
}

void MapRenderer::setTileReadyHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_state->mutex);
    m_state->tileReady = std::move(handler);
}

int MapRenderer::tileLevel(double zoom) const
{
    const double offset = std::log2(mercator::kWorldSize / std::clamp(m_options.tilePoints, 64, 1024));
    return int(std::clamp(std::lround(zoom + offset), 0L, std::lround(Transform::kMaxZoom + offset)));
}

std::vector<TileId> MapRenderer::visibleTiles(const Transform& transform) const
{
    const int level = tileLevel(transform.zoom());
    const int count = 1 << level;
    const double tileWorld = transform.worldSize() / count;
    const QPointF center = transform.project(transform.center());
    const QPointF centerPoint = transform.centerPoint();
    const QSizeF size = transform.size();
    double minX = center.x(), maxX = center.x(), minY = center.y(), maxY = center.y();
    for (const QPointF corner : {QPointF(0, 0), QPointF(size.width(), 0), QPointF(0, size.height()),
                                 QPointF(size.width(), size.height())}) {
        const QPointF world = center + detail::rotated(corner - centerPoint, transform.bearing());
        minX = std::min(minX, world.x());
        maxX = std::max(maxX, world.x());
        minY = std::min(minY, world.y());
        maxY = std::max(maxY, world.y());
    }
    const auto first = [&](double v) { return std::floor(v / tileWorld); };
    const auto last = [&](double v) { return std::ceil(v / tileWorld) - 1; };
    const double y0 = std::max(0.0, first(minY));
    const double y1 = std::min(count - 1.0, last(maxY));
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
    std::ranges::sort(tiles, [&](const TileId& a, const TileId& b) { return distance(a) < distance(b); });
    return tiles;
}

bool MapRenderer::compose(QPainter& painter, const Transform& transform)
{
    std::shared_ptr<const TileRenderer> renderer;
    const auto tiles = visibleTiles(transform);
    {
        std::lock_guard lock(m_state->mutex);
        renderer = m_state->renderer;
        m_state->wanted.clear();
        for (const auto& tile : tiles)
            m_state->wanted.insert(wrapped(tile));
    }

    painter.save();
    const QColor background = renderer->background(transform.zoom());
    if (background.alpha() > 0)
        painter.fillRect(QRectF(QPointF(0, 0), transform.size()), background);

    const double tileWorld = transform.worldSize() / (1 << tileLevel(transform.zoom()));
    const QPointF center = transform.project(transform.center());
    const bool upright = transform.bearing() == 0;
    painter.translate(transform.centerPoint());
    painter.rotate(-transform.bearing());
    bool complete = true;
    for (const auto& tile : tiles) {
        const TileId id = wrapped(tile);
        auto image = m_state->cache.find(id);
        QRectF source;
        if (image) {
            source = QRectF(0, 0, image->width(), image->height());
        } else {
            complete = false;
            queue(id);
            for (TileId ancestor = id.parent(); ancestor.z >= 0 && !image; ancestor = ancestor.parent()) {
                image = m_state->cache.find(ancestor);
                if (!image)
                    continue;
                const int depth = id.z - ancestor.z;
                const double size = double(image->width()) / (1 << depth);
                source = QRectF((id.x - (ancestor.x << depth)) * size, (id.y - (ancestor.y << depth)) * size, size, size);
            }
        }
        if (!image)
            continue;
        QRectF target(QPointF(tile.x * tileWorld, tile.y * tileWorld) - center, QSizeF(tileWorld, tileWorld));
        if (upright) {
            // Whole view points on both edges, so that neighbouring tiles meet without a seam.
            const QPointF offset = transform.centerPoint();
            target = QRectF(QPointF(std::round(target.left() + offset.x()), std::round(target.top() + offset.y())),
                            QPointF(std::round(target.right() + offset.x()), std::round(target.bottom() + offset.y())))
                         .translated(-offset);
        }
        const bool scaled = std::abs(target.width() - source.width() / image->devicePixelRatio()) > 0.01;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled || !upright);
        painter.drawImage(target, *image, source);
    }
    painter.restore();
    return complete;
}

void MapRenderer::queue(const TileId& tile)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->pending.contains(tile) || m_state->cache.contains(tile))
        return;
    m_state->pending.insert(tile);
    const quint64 generation = m_state->generation;
    m_pool.start([state = m_state, tile, generation, renderer = m_state->renderer] {
        {
            std::lock_guard workerLock(state->mutex);
            if (state->generation != generation || !state->wanted.contains(tile)) {
                state->pending.erase(tile);
                return;
            }
        }
        const QImage image = renderer->render(tile);
        std::function<void()> tileReady;
        {
            std::lock_guard workerLock(state->mutex);
            state->pending.erase(tile);
            if (state->generation != generation)
                return;
            state->cache.insert(tile, image);
            ++state->rendered;
            tileReady = state->tileReady;
        }
        if (tileReady)
            tileReady();
    });
}

bool MapRenderer::waitForIdle(std::chrono::milliseconds timeout)
{
    return m_pool.waitForDone(int(timeout.count()));
}

qint64 MapRenderer::renderedTileCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->rendered;
}

TileCache& MapRenderer::cache()
{
    return m_state->cache;
}

} // namespace map
