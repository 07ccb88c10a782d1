#pragma once

#include "map/Style.h"
#include "map/TileId.h"
#include "map/TileLoader.h"
#include "map/VectorTile.h"
#include "map/VectorTileData.h"

#include <QByteArray>
#include <QNetworkAccessManager>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace map {

namespace detail {
class VectorTileStore;
}

// The tiles of a vector source of a style, fetched through a TileLoader (which keeps the
// source's rules: templates and TileJSON, zoom range, bounds, scheme, User-Agent, limits),
// decoded off the calling thread and kept decoded for the tile renderers.
//
// - Renderers draw tiles of their own grid (256-point tiles); dataTile() names the source tile
//   that holds a renderer tile's data: the same area at the source's tile size, or, beyond the
//   source's maxzoom, the ancestor at maxzoom, whose data is then drawn clipped and scaled
//   (overzoom). Below the source's minzoom and outside its bounds there is none.
// - want() asks for the tiles a view needs, nearest first, and cancels the others.
// - find() gives a tile or, while it loads, its nearest ancestor held: any thread may call it.
// - A tile that breaks the format is refused with a warning (the loader's first failure is
//   named in the log); its area shows what its ancestor or nothing shows.
// - The decoded tiles are held in a memory cache bounded by `cacheBytes` (their estimated
//   size); the tiles last wanted are never dropped for others.
// - Made, used and dropped on the thread of the network access manager; the tile-ready
//   handler runs there, after each tile and after the TileJSON document.
class VectorTileSource {
public:
    struct Options {
        QByteArray userAgent = "MapView/1.0 (Qt)";
        qint64 maxTileBytes = 4 * 1024 * 1024;
        std::chrono::milliseconds timeout{15000};
        std::chrono::milliseconds retryAfter{30000};
        qint64 cacheBytes = 96LL * 1024 * 1024;
        VectorTileLimits limits;
    };

    using Held = VectorTileData;
    // find() for any thread, usable after the source is gone (it then finds what was held).
    using Finder = std::function<std::optional<Held>(const TileId&)>;

    VectorTileSource(QNetworkAccessManager& network, const StyleSource& source);
    VectorTileSource(QNetworkAccessManager& network, const StyleSource& source, Options options);
    ~VectorTileSource();

    VectorTileSource(const VectorTileSource&) = delete;
    VectorTileSource& operator=(const VectorTileSource&) = delete;

    void setTileReadyHandler(std::function<void()> handler);

    // The source with what its TileJSON document gave, once it arrived.
    const StyleSource& source() const;
    bool isReady() const;

    // The source tile holding the data of the renderer tile `tile` (x within [0, 2^z)).
    std::optional<TileId> dataTile(const TileId& tile) const;
    // Requests the missing ones of `tiles` (source tiles, nearest first) and cancels the
    // requests of any other tile.
    void want(std::span<const TileId> tiles);

    // The source tile `tile` or its nearest ancestor that is held; thread-safe.
    std::optional<Held> find(const TileId& tile) const;
    Finder finder() const;

    void setCacheBytes(qint64 bytes);
    qint64 cacheBytes() const;
    qint64 heldBytes() const;
    int heldCount() const;
    int pendingCount() const;
    int requestCount() const;

private:
    Options m_options;
    std::shared_ptr<detail::VectorTileStore> m_store;
    std::shared_ptr<std::function<void()>> m_tileReady;
    std::unique_ptr<TileLoader> m_loader;
};

} // namespace map
