#pragma once

#include "map/Style.h"
#include "map/TileCache.h"
#include "map/TileId.h"
#include "map/Transform.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPainter>

#include <chrono>
#include <functional>
#include <memory>

namespace map {

namespace detail {
class PostTarget;
}

// The tiles of a raster source of a style, fetched over the network and drawn for a Transform.
//
// - Tiles come from the source's address templates ({z}, {x}, {y}; http and https only)
//   through the given network access manager, so its disk cache serves them when it can;
//   every request carries the User-Agent, a deadline and a size limit. Replies are decoded
//   off the calling thread; a failed tile is asked for again after a pause.
// - compose() draws the visible tiles it holds, the nearest held ancestor standing in for
//   each missing one, requests the missing ones and cancels the requests of tiles that have
//   left the view. It never waits for the network.
// - Made, used and dropped on the thread of the network access manager; dropping it aborts
//   its requests. The tile-ready handler runs on that thread.
class RasterTileSource {
public:
    struct Options {
        QByteArray userAgent = "MapView/1.0 (Qt; raster tiles)";
        qint64 maxTileBytes = 4 * 1024 * 1024;
        // Tiles wider or higher than this many pixels are refused.
        int maxTilePixels = 4096;
        std::chrono::milliseconds timeout{15000};
        std::chrono::milliseconds retryAfter{30000};
        qint64 cacheBytes = 64LL * 1024 * 1024;
    };

    RasterTileSource(QNetworkAccessManager& network, const StyleSource& source);
    RasterTileSource(QNetworkAccessManager& network, const StyleSource& source, Options options);
    ~RasterTileSource();

    RasterTileSource(const RasterTileSource&) = delete;
    RasterTileSource& operator=(const RasterTileSource&) = delete;

    void setTileReadyHandler(std::function<void()> handler);

    // The tile level drawn at a map zoom, within the source's zoom range.
    int tileLevel(double zoom) const;

    // Returns whether every visible tile was drawn from its own image.
    bool compose(QPainter& painter, const Transform& transform, qreal opacity = 1);

    // Requests still running.
    int pendingCount() const;
    // Requests made since the source was made (cancelled ones included).
    int requestCount() const;
    TileCache& cache();

private:
    struct State;

    void request(const TileId& tile);
    void keepOnly(const std::vector<TileId>& wanted);

    StyleSource m_source;
    Options m_options;
    QNetworkAccessManager& m_network;
    std::shared_ptr<State> m_state;
    std::unique_ptr<QObject> m_context; // decoded tiles are posted to it
    std::shared_ptr<detail::PostTarget> m_target;
};

} // namespace map
