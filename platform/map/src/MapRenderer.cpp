/*
 * Draws a style's vector tiles on a thread pool and composes the cached images into a view.
 * compose finds the visible tiles, records them as wanted, tells the sources which data tiles to
 * hold, paints what is cached and queues the rest. Each queued job draws its tile off the calling
 * thread, stores it in the cache and calls the tile-ready handler. Everything a job touches lives
 * in the shared State under its mutex, and the generation number raised by setStyle and
 * setVectorSources makes results of older jobs be dropped.
 */
#include "map/MapRenderer.h"

#include "TileGrid.h"
#include "map/TileRenderer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace map {

// Held through a shared_ptr that each job copies, so it outlives a MapRenderer whose jobs are
// still running.
struct MapRenderer::State {
    explicit State(qint64 cacheBytes) : cache(cacheBytes) {}

    std::mutex mutex;
    std::shared_ptr<const TileRenderer> renderer;
    quint64 generation = 0;
    // Tiles the last compose asked for; a job whose tile has left this set ends before drawing.
    std::unordered_set<TileId> wanted;
    // Tiles with a queued or running job, so each tile has at most one job at a time.
    std::unordered_set<TileId> pending;
    std::function<void()> tileReady;
    qint64 rendered = 0;
    TileCache cache;
    // Copied from the sources under the lock so that workers look up data without reading
    // m_vectorSources.
    std::map<QString, VectorTileSource::Finder> finders;
    // The data quality (dataQuality()) each cached tile was drawn with.
    std::unordered_map<TileId, int> quality;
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
        // Clearing the handler and the wanted set first makes jobs that are still queued end at
        // their wanted check.
        m_state->tileReady = nullptr;
        m_state->wanted.clear();
    }
    // clear drops jobs not yet started; waitForDone then blocks until the running ones return.
    m_pool.clear();
    m_pool.waitForDone();
}

void MapRenderer::setStyle(std::shared_ptr<const Style> style)
{
    // Jobs already running keep the old renderer through their own copy of the pointer.
    auto renderer = std::make_shared<const TileRenderer>(std::move(style), m_options.tilePoints, m_options.devicePixelRatio,
                                                         TileRenderer::Options{m_options.backgroundsNeedData});
    {
        std::lock_guard lock(m_state->mutex);
        m_state->renderer = std::move(renderer);
        // Results of jobs started before this call are now discarded, and qualities recorded for
        // the old tiles no longer apply.
        ++m_state->generation;
        m_state->wanted.clear();
        m_state->quality.clear();
    }
    m_state->cache.clear();
}

void MapRenderer::setVectorSources(std::map<QString, std::shared_ptr<VectorTileSource>> sources)
{
    m_vectorSources = std::move(sources);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->finders.clear();
        for (const auto& [id, source] : m_vectorSources)
            m_state->finders[id] = source->finder();
        ++m_state->generation;
        m_state->wanted.clear();
        m_state->quality.clear();
    }
    m_state->cache.clear();
}

MapRenderer::DataTiles MapRenderer::dataTiles(const TileId& tile) const
{
    DataTiles data;
    for (const auto& [id, source] : m_vectorSources) {
        // Sources that give no data tile for this tile are left out of the list.
        if (const auto dataTile = source->dataTile(tile))
            data.emplace_back(id, *dataTile);
    }
    return data;
}

int MapRenderer::dataQuality(const DataTiles& data) const
{
    int quality = 0;
    for (const auto& [id, dataTile] : data) {
        // The score adds the level plus one of each data tile a source already holds: a held tile
        // of level 3 adds 4, and nothing held scores 0.
        if (const auto held = m_vectorSources.at(id)->find(dataTile))
            quality += held->id.z + 1;
    }
    return quality;
}

void MapRenderer::refreshData(const std::vector<TileId>& wanted)
{
    if (m_vectorSources.empty())
        return;
    std::map<QString, std::vector<TileId>> perSource;
    std::vector<std::pair<TileId, DataTiles>> cached;
    for (const TileId& tile : wanted) {
        DataTiles data = dataTiles(tile);
        for (const auto& [id, dataTile] : data) {
            auto& list = perSource[id];
            // Several view tiles can need the same data tile; each source is asked for it once.
            if (std::ranges::find(list, dataTile) == list.end())
                list.push_back(dataTile);
        }
        // Only cached tiles are checked for a redraw; missing ones are queued by compose itself.
        if (m_state->cache.contains(tile))
            cached.emplace_back(tile, std::move(data));
    }
    for (const auto& [id, source] : m_vectorSources)
        source->want(perSource[id]);
    for (const auto& [tile, data] : cached) {
        const int quality = dataQuality(data);
        int drawn = 0;
        {
            std::lock_guard lock(m_state->mutex);
            const auto found = m_state->quality.find(tile);
            drawn = found == m_state->quality.end() ? 0 : found->second;
        }
        // Redraws when more data is held now than when the tile was drawn: drawn with 0 and now
        // holding a level-3 tile scores 4 > 0, and redraw bypasses the cache check in queue.
        if (quality > drawn)
            queue(tile, true);
    }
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
    return detail::tileLevel(zoom, m_options.tilePoints);
}

std::vector<TileId> MapRenderer::visibleTiles(const Transform& transform) const
{
    return detail::visibleTiles(transform, tileLevel(transform.zoom()));
}

bool MapRenderer::compose(QPainter& painter, const Transform& transform)
{
    std::shared_ptr<const TileRenderer> renderer;
    const auto tiles = visibleTiles(transform);
    std::vector<TileId> wanted;
    wanted.reserve(tiles.size());
    // Visible ids can lie in world copies; the wrapped id is the one used for the cache and the
    // wanted set.
    for (const auto& tile : tiles)
        wanted.push_back(detail::wrapped(tile));
    {
        std::lock_guard lock(m_state->mutex);
        renderer = m_state->renderer;
        m_state->wanted = std::unordered_set<TileId>(wanted.begin(), wanted.end());
    }
    m_state->cache.setVisible(wanted);
    refreshData(wanted);
    const bool covered = covers(tiles, transform);
    const QColor background = renderer->background(transform.zoom());
    // The background is filled only where tiles leave gaps, and never when backgrounds wait for
    // data.
    if (background.alpha() > 0 && !covered && !m_options.backgroundsNeedData)
        painter.fillRect(QRectF(QPointF(0, 0), transform.size()), background);
    return detail::composeTiles(
        painter, transform, tiles, [this](const TileId& id) { return m_state->cache.find(id); },
        [this](const TileId& id) { queue(id); });
}

bool MapRenderer::coversView(const Transform& transform)
{
    return covers(visibleTiles(transform), transform);
}

// Upright, opaque tiles of the view's own level leave nothing under them to see.
bool MapRenderer::covers(const std::vector<TileId>& tiles, const Transform& transform)
{
    // A rotated view or an empty tile list never counts as covered.
    return transform.bearing() == 0 && !tiles.empty() && std::ranges::all_of(tiles, [this](const TileId& tile) {
        const auto image = m_state->cache.find(detail::wrapped(tile));
        return image && !image->hasAlphaChannel();
    });
}

void MapRenderer::queue(const TileId& tile, bool redraw)
{
    // The data tiles are listed before the lock is taken.
    DataTiles data = dataTiles(tile);
    std::lock_guard lock(m_state->mutex);
    // A tile is skipped when a job for it is pending; otherwise a cached tile is skipped unless
    // redraw is set.
    if (m_state->pending.contains(tile) || (!redraw && m_state->cache.contains(tile)))
        return;
    m_state->pending.insert(tile);
    const quint64 generation = m_state->generation;
    // The job captures the state, renderer and data by value and never uses this, so it can run
    // after the MapRenderer is gone.
    m_pool.start([state = m_state, tile, generation, renderer = m_state->renderer, data = std::move(data)] {
        std::map<QString, VectorTileSource::Finder> finders;
        {
            std::lock_guard workerLock(state->mutex);
            // The tile is taken out of pending here too, so that a later queue call can start it
            // again.
            if (state->generation != generation || !state->wanted.contains(tile)) {
                state->pending.erase(tile);
                return;
            }
            finders = state->finders;
        }
        VectorTileSet set;
        int quality = 0;
        for (const auto& [id, dataTile] : data) {
            const auto finder = finders.find(id);
            if (finder == finders.end())
                continue;
            if (auto held = finder->second(dataTile)) {
                // Uses the same level-plus-one score as dataQuality, so that refreshData compares
                // like with like.
                quality += held->id.z + 1;
                set[id] = std::move(*held);
            }
        }
        // Drawing happens outside the lock.
        QImage image = renderer->render(tile, set);
        detail::markOpaque(image);
        std::function<void()> tileReady;
        {
            std::lock_guard workerLock(state->mutex);
            state->pending.erase(tile);
            // A result from before a style or source change is dropped, though pending is still
            // cleared.
            if (state->generation != generation)
                return;
            state->cache.insert(tile, image);
            state->quality[tile] = quality;
            // Pruned once the quality map grows past twice the cache's count plus 256: with 100
            // cached tiles that is 456 entries, and only entries of tiles still cached are kept.
            if (state->quality.size() > std::size_t(2 * state->cache.count() + 256))
                std::erase_if(state->quality, [&](const auto& entry) { return !state->cache.contains(entry.first); });
            ++state->rendered;
            // The handler is copied and called after the lock is released, so it can call back
            // into the renderer.
            tileReady = state->tileReady;
        }
        if (tileReady)
            tileReady();
    });
}

bool MapRenderer::waitForIdle(std::chrono::milliseconds timeout)
{
    // Returns false when the timeout passes first.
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
