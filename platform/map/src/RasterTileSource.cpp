/*
 * Draws a raster tile source. A TileLoader fetches and decodes tiles, decoded images go into a
 * shared TileCache, and compose picks the visible tiles, trims loads and the cache to them, then
 * paints from the cache and requests the misses. A shared callback slot runs whenever a tile lands
 * or the loader reports on the source itself; setTileReadyHandler fills that slot.
 */
#include "map/RasterTileSource.h"

#include "TileGrid.h"
#include "TileImage.h"

#include <algorithm>
#include <cmath>

namespace map {

RasterTileSource::RasterTileSource(QNetworkAccessManager& network, const StyleSource& source)
    : RasterTileSource(network, source, Options())
{
}

RasterTileSource::RasterTileSource(QNetworkAccessManager& network, const StyleSource& source, Options options)
    : m_options(std::move(options)), m_cache(std::make_shared<TileCache>(m_options.cacheBytes)),
      m_tileReady(std::make_shared<std::function<void()>>())
{
    const TileLoader::Options loading{.userAgent = m_options.userAgent,
                                      .devicePixelRatio = m_options.devicePixelRatio,
                                      .followsPixelRatio = true,
                                      .maxTileBytes = m_options.maxTileBytes,
                                      .timeout = m_options.timeout,
                                      .retryAfter = m_options.retryAfter};
    const int maxPixels = m_options.maxTilePixels;
    m_loader = std::make_unique<TileLoader>(
        network, source, loading,
        TileLoader::Decoder<QImage>([maxPixels](const QByteArray& body, const TileId&) {
            auto image = detail::decodeTileImage(body, maxPixels);
            if (image)
                detail::markOpaque(*image);
            return image;
        }),
        TileLoader::TileHandler<QImage>([this](const TileId& tile, QImage image) {
            // A tile pixel is a screen pixel at the zoom its level is made for.
            image.setDevicePixelRatio(image.width() / m_loader->tilePoints());
            m_cache->insert(tile, image);
            // The slot stays empty until a handler is set, so it is checked first.
            if (*m_tileReady)
                (*m_tileReady)();
        }));
    m_loader->setSourceHandler([ready = m_tileReady] {
        if (*ready)
            (*ready)();
    });
}

RasterTileSource::~RasterTileSource() = default;

void RasterTileSource::setTileReadyHandler(std::function<void()> handler)
{
    *m_tileReady = std::move(handler);
}

const StyleSource& RasterTileSource::source() const
{
    return m_loader->source();
}

std::optional<int> RasterTileSource::tileLevel(double zoom) const
{
    return m_loader->tileLevel(zoom);
}

bool RasterTileSource::compose(QPainter& painter, const Transform& transform, qreal opacity)
{
    // Until the loader is ready nothing is drawn, and the result is the loader's failure state.
    if (!m_loader->isReady())
        return m_loader->hasFailed();
    const auto tiles = m_loader->visibleTiles(transform);
    std::vector<TileId> wanted;
    wanted.reserve(tiles.size());
    // Loads and cache entries are keyed by wrapped ids, while composeTiles still gets the
    // unwrapped tiles.
    for (const auto& tile : tiles)
        wanted.push_back(detail::wrapped(tile));
    // Pending loads and cache visibility are trimmed to this frame's tiles, and the cache is
    // resized, before composeTiles requests any misses.
    m_loader->keepOnly(wanted);
    m_cache->setVisible(wanted);
    sizeCache(wanted.size());
    return detail::composeTiles(
        painter, transform, tiles, [this](const TileId& id) { return m_cache->find(id); },
        [this](const TileId& id) { m_loader->request(id); }, opacity);
}

void RasterTileSource::sizeCache(std::size_t visibleTiles)
{
    // A tile's pixels: its points on a screen of the source's ratio.
    const qint64 side = std::min<qint64>(qint64(std::ceil(m_loader->tilePoints() * std::max<qreal>(1, m_options.devicePixelRatio))),
                                         m_options.maxTilePixels);
    const qint64 tileBytes = side * side * 4;
    // The cache holds 1.5 times the visible tiles' bytes but never less than cacheBytes. For
    // example, 12 tiles of 512 px give 18 × 512 × 512 × 4 = 18,874,368 bytes.
    const qint64 wanted = qint64(visibleTiles + visibleTiles / 2) * tileBytes;
    m_cache->setMaxBytes(std::max(m_options.cacheBytes, wanted));
}

int RasterTileSource::pendingCount() const
{
    return m_loader->pendingCount();
}

int RasterTileSource::requestCount() const
{
    return m_loader->requestCount();
}

TileCache& RasterTileSource::cache()
{
    return *m_cache;
}

} // namespace map
