#pragma once

#include "base/Result.h"
#include "map/Style.h"
#include "map/TileId.h"
#include "map/Transform.h"

#include <QByteArray>
#include <QNetworkAccessManager>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace map {

// The network side of a tiled source, raster or vector alike: which tiles a view takes,
// their addresses, the requests and the decoding of their bodies off the calling thread.
//
// - Addresses come from the source's templates (see tileAddress(): {z} {x} {y} {quadkey}
//   {bbox-epsg-3857} {ratio} {prefix}, the tms scheme's rows counted from the south); several
//   templates spread the tiles over their hosts. Only http(s) addresses are asked for.
// - A source with a TileJSON address (`url`) first fetches that document (same User-Agent, at
//   most maxTileJsonBytes, within `timeout`) and takes its tiles, zoom range, bounds, scheme and
//   attribution from it (see readTileJson()); until then the loader is not ready and takes no
//   tiles. A document that cannot be had is named once in the log and asked for again after
//   `retryAfter`, then after pauses twice as long each time (at most an hour); meanwhile the
//   source shows nothing. The source handler runs each time the document has been read or
//   has failed.
// - Tile rules: no tile below the source's minzoom (tileLevel() is then empty: the source shows
//   nothing), none above its maxzoom (tileLevel() stops there: the caller draws those tiles
//   larger), none outside its bounds (visibleTiles() leaves them out, request() refuses them).
// - The level follows the device pixel ratio where `followsPixelRatio` asks for it (raster
//   tiles: a ratio-2 screen takes the next finer level, unless the templates ask for tiles of
//   twice the size through {ratio}).
// - Requests go out in the order request() is called (visibleTiles() lists the nearest first),
//   as many at once per host as the network access manager allows.
// - Every request carries the User-Agent, may be answered from the network access manager's
//   disk cache, ends at `timeout` and is cut as soon as its body grows past maxTileBytes
//   (the bytes held never much exceed it). A failed tile is not asked for again before
//   `retryAfter`; the first failure of each loader is named in the log.
// - The decoder runs on a worker thread (several at once: it must be thread-safe) over a
//   complete body and gives the decoded tile or an error; the tile handler then gets the tile
//   on the loader's thread.
// - keepOnly() drops the tiles no longer wanted: their requests are aborted and their bodies,
//   if already being decoded, never reach the tile handler.
// - Made, used and dropped on the thread of the network access manager. Dropping the loader
//   aborts its requests; no handler runs afterwards.
//
// A source type supplies its decoder and keeps what the handler gets, e.g. for raster tiles:
//   TileLoader loader(network, source, {.userAgent = agent, .followsPixelRatio = true},
//       TileLoader::Decoder<QImage>([](const QByteArray& body, const TileId&) { return decodeImage(body); }),
//       TileLoader::TileHandler<QImage>([this](const TileId& id, QImage image) { m_cache.insert(id, image); }));
//   // in a paint: level, tiles nearest-first, cancel the rest, ask for the missing ones
//   const auto tiles = loader.visibleTiles(transform);
//   loader.keepOnly(wrappedIds(tiles));
//   for (const TileId& id : ...missing...) loader.request(id);
class TileLoader {
public:
    struct Options {
        QByteArray userAgent = "MapView/1.0 (Qt)";
        // The pixel ratio of the screen the tiles are shown on; fills {ratio}.
        qreal devicePixelRatio = 1;
        // Raster tiles: a dense screen takes finer levels (see above). Vector tiles: false.
        bool followsPixelRatio = false;
        qint64 maxTileBytes = 4 * 1024 * 1024;
        qint64 maxTileJsonBytes = 1024 * 1024;
        std::chrono::milliseconds timeout{15000};
        std::chrono::milliseconds retryAfter{30000};
    };

    // Runs on a worker thread over a tile's complete body.
    template <class Tile>
    using Decoder = std::function<base::Result<Tile>(const QByteArray& body, const TileId& tile)>;
    // Runs on the loader's thread with a decoded tile that is still wanted.
    template <class Tile>
    using TileHandler = std::function<void(const TileId& tile, Tile decoded)>;

    template <class Tile>
    TileLoader(QNetworkAccessManager& network, const StyleSource& source, Options options, Decoder<Tile> decode,
               TileHandler<Tile> onTile)
        : TileLoader(network, source, std::move(options), erase(std::move(decode), std::move(onTile)))
    {
    }
    ~TileLoader();

    TileLoader(const TileLoader&) = delete;
    TileLoader& operator=(const TileLoader&) = delete;

    // Runs on the loader's thread each time the source's TileJSON document was read or failed.
    void setSourceHandler(std::function<void()> handler);

    // The source with what its TileJSON document gave, once it arrived.
    const StyleSource& source() const;
    // Whether the tiles' addresses are known: at once for templates, after the TileJSON
    // document for `url`.
    bool isReady() const;
    // Whether the source has no tiles to give: no templates, or a TileJSON document that could
    // not be had (yet: it is asked for again later).
    bool hasFailed() const;

    // The level whose tiles show a map at `zoom`: nothing before the loader is ready or below
    // the source's minzoom; at most its maxzoom.
    std::optional<int> tileLevel(double zoom) const;
    // How many points of the view a tile covers at the zoom its level is made for: the tile
    // size, or less where a dense screen takes a finer level.
    double tilePoints() const;
    // The tiles of tileLevel() covering the view of `transform`, nearest the centre first,
    // without those outside the source's bounds; x is not wrapped (a view across the
    // antimeridian lists x < 0 or x >= 2^z). Empty where tileLevel() is.
    std::vector<TileId> visibleTiles(const Transform& transform) const;
    // Whether the source has the tile (x within [0, 2^z)): its level within the zoom range
    // and the tile meeting the bounds.
    bool covers(const TileId& tile) const;

    // Asks for a tile (x within [0, 2^z)) unless it is being fetched or decoded, failed less
    // than `retryAfter` ago, is not covered, or the loader is not ready.
    void request(const TileId& tile);
    // Drops every tile being fetched or decoded that is not in `wanted` (x within [0, 2^z)).
    void keepOnly(std::span<const TileId> wanted);

    // Tiles being fetched or decoded.
    int pendingCount() const;
    // Tile requests made since the loader was made (cancelled ones included).
    int requestCount() const;

private:
    struct State;
    // A decoded tile bound to its handler, run on the loader's thread.
    using Delivery = std::function<void()>;
    using ErasedDecoder = std::function<base::Result<Delivery>(const QByteArray& body, const TileId& tile)>;

    TileLoader(QNetworkAccessManager& network, const StyleSource& source, Options options, ErasedDecoder decode);

    template <class Tile>
    static ErasedDecoder erase(Decoder<Tile> decode, TileHandler<Tile> onTile)
    {
        auto handler = std::make_shared<const TileHandler<Tile>>(std::move(onTile));
        return [decode = std::move(decode), handler](const QByteArray& body, const TileId& tile) -> base::Result<Delivery> {
            auto decoded = decode(body, tile);
            if (!decoded)
                return base::failure(decoded.error());
            auto value = std::make_shared<Tile>(std::move(*decoded));
            return Delivery([handler, tile, value] { (*handler)(tile, std::move(*value)); });
        };
    }

    static void fetchTileJson(const std::shared_ptr<State>& state);

    QNetworkAccessManager& m_network;
    Options m_options;
    std::shared_ptr<State> m_state;
};

} // namespace map
