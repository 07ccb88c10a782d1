#pragma once

#include "map/Style.h"
#include "map/TileCache.h"
#include "map/TileId.h"
#include "map/TileLoader.h"
#include "map/Transform.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPainter>

#include <chrono>
#include <functional>
#include <memory>

namespace map {

// The tiles of a raster source of a style, fetched through a TileLoader (which keeps the
// source's rules: templates and TileJSON, zoom range, bounds, scheme, User-Agent, limits) and
// drawn for a Transform.
//
// - Tiles are PNG, JPEG, WebP or GIF images of at most maxTilePixels a side (GIFs by their
//   logical screen), decoded off the calling thread.
// - On a screen of pixel ratio 2 a source whose templates take {ratio} gets tiles of twice
//   the size; any other takes the next finer level. Either way a tile pixel is a screen pixel.
// - compose() draws the visible tiles it holds, the nearest held ancestor standing in for
//   each missing one, requests the missing ones nearest first and cancels the requests of
//   tiles that have left the view. It never waits for the network.
// - The memory cache holds at least the view's tiles: its bound grows with the view (the
//   visible tiles at their pixel size and half as many again), and a tile of the view is
//   never dropped for another, so a view settles with one request per tile.
// - Made, used and dropped on the thread of the network access manager; dropping it aborts
//   its requests. The tile-ready handler runs on that thread, also when a TileJSON document
//   has been read.
class RasterTileSource {
public:
    struct Options {
        QByteArray userAgent = "MapView/1.0 (Qt)";
        qreal devicePixelRatio = 1;
        qint64 maxTileBytes = 4 * 1024 * 1024;
        // Tiles wider or higher than this many pixels are refused.
        int maxTilePixels = 1024;
        std::chrono::milliseconds timeout{15000};
        std::chrono::milliseconds retryAfter{30000};
        // The least the memory cache holds; a larger view raises it.
        qint64 cacheBytes = 64LL * 1024 * 1024;
    };

    RasterTileSource(QNetworkAccessManager& network, const StyleSource& source);
    RasterTileSource(QNetworkAccessManager& network, const StyleSource& source, Options options);
    ~RasterTileSource();

    RasterTileSource(const RasterTileSource&) = delete;
    RasterTileSource& operator=(const RasterTileSource&) = delete;

    void setTileReadyHandler(std::function<void()> handler);

    // The source with what its TileJSON document gave, once it arrived.
    const StyleSource& source() const;
    // The tile level drawn at a map zoom: none below the source's minzoom.
    std::optional<int> tileLevel(double zoom) const;

    // Returns whether every visible tile was drawn from its own image (a view below the
    // source's zoom range or outside its bounds needs none).
    bool compose(QPainter& painter, const Transform& transform, qreal opacity = 1);

    // Requests still running.
    int pendingCount() const;
    // Requests made since the source was made (cancelled ones included).
    int requestCount() const;
    TileCache& cache();

private:
    void sizeCache(std::size_t visibleTiles);

    Options m_options;
    std::shared_ptr<TileCache> m_cache;
    std::shared_ptr<std::function<void()>> m_tileReady;
    std::unique_ptr<TileLoader> m_loader;
};

} // namespace map
