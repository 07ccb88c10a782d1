/*
 * Fetches vector tiles through a TileLoader, decodes each body into a shared immutable VectorTile
 * and keeps them in a byte-bounded VectorTileStore. The loader's tile handler inserts each decoded
 * tile into the store and then calls the ready handler, and the loader's source handler calls the
 * same handler. That handler sits in a shared function object that both callbacks capture, so
 * setTileReadyHandler can replace it at any time. want() tells the loader and the store which
 * tiles matter, and find() and finder() return the nearest held tile at or above a given one.
 */
#include "map/VectorTileSource.h"

#include "VectorTileStore.h"

#include <algorithm>
#include <cmath>

namespace map {

VectorTileSource::VectorTileSource(QNetworkAccessManager& network, const StyleSource& source)
    : VectorTileSource(network, source, Options())
{
}

VectorTileSource::VectorTileSource(QNetworkAccessManager& network, const StyleSource& source, Options options)
    : m_options(std::move(options)), m_store(std::make_shared<detail::VectorTileStore>(m_options.cacheBytes)),
      m_tileReady(std::make_shared<std::function<void()>>())
{
    const TileLoader::Options loading{.userAgent = m_options.userAgent,
                                      .followsPixelRatio = false,
                                      .maxTileBytes = m_options.maxTileBytes,
                                      .timeout = m_options.timeout,
                                      .retryAfter = m_options.retryAfter};
    using Data = std::shared_ptr<const VectorTile>;
    // The callbacks capture the limits by value and the store and ready handler by shared pointer
    // rather than `this`, so each keeps what it uses alive by itself.
    m_loader = std::make_unique<TileLoader>(
        network, source, loading,
        TileLoader::Decoder<Data>([limits = m_options.limits](const QByteArray& body, const TileId&) -> base::Result<Data> {
            // A decode failure passes its error on as the loader's failure; a success is moved
            // into a shared const tile, so the store and any finder share one copy.
            auto tile = decodeVectorTile(body, limits);
            if (!tile)
                return base::failure(tile.error());
            return std::make_shared<const VectorTile>(std::move(*tile));
        }),
        TileLoader::TileHandler<Data>([store = m_store, ready = m_tileReady](const TileId& tile, Data data) {
            store->insert(tile, std::move(data));
            // Empty until setTileReadyHandler is called; calling an empty std::function would
            // throw, hence the check.
            if (*ready)
                (*ready)();
        }));
    m_loader->setSourceHandler([ready = m_tileReady] {
        if (*ready)
            (*ready)();
    });
}

VectorTileSource::~VectorTileSource() = default;

void VectorTileSource::setTileReadyHandler(std::function<void()> handler)
{
    *m_tileReady = std::move(handler);
}

const StyleSource& VectorTileSource::source() const
{
    return m_loader->source();
}

bool VectorTileSource::isReady() const
{
    return m_loader->isReady();
}

std::optional<TileId> VectorTileSource::dataTile(const TileId& tile) const
{
    if (!m_loader->isReady())
        return std::nullopt;
    const StyleSource& source = m_loader->source();
    // A source tile of 512 points covers what a renderer tile (256 points) one level finer does.
    const int shift = int(std::lround(std::log2(std::clamp(source.tileSize, 64, 2048) / 256.0)));
    int level = std::clamp(tile.z - shift, 0, tile.z);
    level = std::min(level, int(std::floor(source.maxZoom)));
    // Reached only when floor(maxZoom) is negative.
    if (level < 0)
        return std::nullopt;
    const int up = tile.z - level;
    // Shifting right by `up` gives the ancestor's column and row: x 10, y 7 with up 1 become 5, 3.
    const TileId data{level, tile.x >> up, tile.y >> up};
    if (!m_loader->covers(data))
        return std::nullopt;
    return data;
}

void VectorTileSource::want(std::span<const TileId> tiles)
{
    // The wanted set is updated before any request, so tiles inserted as they arrive never evict
    // the ones just asked for.
    m_loader->keepOnly(tiles);
    m_store->setWanted(tiles);
    for (const TileId& tile : tiles) {
        // contains() leaves the recency order alone, unlike find().
        if (!m_store->contains(tile))
            m_loader->request(tile);
    }
}

namespace {

std::optional<VectorTileData> findIn(detail::VectorTileStore& store, const TileId& tile)
{
    // Walks from the tile up through its parents and returns the first one held; find() also makes
    // it the most recently used. The break at level 0 stops the walk without taking the root's
    // parent.
    for (TileId id = tile; id.z >= 0; id = id.parent()) {
        if (auto data = store.find(id))
            return VectorTileData{id, std::move(data)};
        if (id.z == 0)
            break;
    }
    return std::nullopt;
}

} // namespace

std::optional<VectorTileSource::Held> VectorTileSource::find(const TileId& tile) const
{
    return findIn(*m_store, tile);
}

VectorTileSource::Finder VectorTileSource::finder() const
{
    // Holding the store by shared pointer lets the finder keep working after the source itself is
    // gone.
    return [store = m_store](const TileId& tile) { return findIn(*store, tile); };
}

void VectorTileSource::setCacheBytes(qint64 bytes)
{
    m_options.cacheBytes = bytes;
    // Lowering the limit trims at once; tiles last wanted are still kept.
    m_store->setMaxBytes(bytes);
}

qint64 VectorTileSource::cacheBytes() const
{
    return m_store->maxBytes();
}

qint64 VectorTileSource::heldBytes() const
{
    return m_store->totalBytes();
}

int VectorTileSource::heldCount() const
{
    return m_store->count();
}

int VectorTileSource::pendingCount() const
{
    return m_loader->pendingCount();
}

int VectorTileSource::requestCount() const
{
    return m_loader->requestCount();
}

} // namespace map
