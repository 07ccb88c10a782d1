#pragma once

#include "map/Style.h"
#include "map/TileCache.h"
#include "map/TileId.h"
#include "map/Transform.h"
#include "map/VectorTileSource.h"

#include <QPainter>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace map {

// Draws a style's map for a Transform from tile images rendered off the calling thread.
//
// - compose() draws the visible tiles that the cache holds and queues the missing ones on
//   the renderer's own thread pool (the tiles nearest the centre first); until a tile
//   arrives the nearest cached ancestor stands in for it, cropped and scaled. Composing
//   never projects geometry, so a pan over cached tiles renders nothing.
// - Queued tiles that left the view by the time a worker reaches them are skipped; the
//   cache never drops a tile of the view last composed.
// - compose(), setStyle() and setTileReadyHandler() are called on one thread (the one
//   that owns the renderer, normally the GUI thread); the cache and the counters may be
//   read from any thread.
// - Destroying the renderer drops the queued tiles and waits for those being drawn; the
//   tile-ready handler is never called afterwards.
//
// A view owns a Transform and a renderer, calls compose(painter, transform) from its paint
// event and repaints when a tile is ready, posting from the handler to its own thread:
//   renderer.setTileReadyHandler([view = QPointer(this)] {
//       QMetaObject::invokeMethod(view, [view] { if (view) view->update(); }, Qt::QueuedConnection); });
//
// Layers over vector sources read the tiles of the VectorTileSources handed to
// setVectorSources(): compose() asks them for the data of the view (nearest first, the rest
// cancelled), a tile is drawn from the data held (an ancestor's, clipped and scaled, while its
// own loads) and drawn again once better data has arrived, its old image standing in meanwhile.
class MapRenderer {
public:
    struct Options {
        int tilePoints = 256;
        qreal devicePixelRatio = 1;
        qint64 cacheBytes = 128LL * 1024 * 1024;
        int threads = 2;
        // See TileRenderer::Options: the style's backgrounds only where vector data is, and no
        // background colour under the tiles.
        bool backgroundsNeedData = false;
    };

    explicit MapRenderer(std::shared_ptr<const Style> style);
    MapRenderer(std::shared_ptr<const Style> style, Options options);
    ~MapRenderer();

    MapRenderer(const MapRenderer&) = delete;
    MapRenderer& operator=(const MapRenderer&) = delete;

    // Drops every tile of the previous style.
    void setStyle(std::shared_ptr<const Style> style);
    std::shared_ptr<const Style> style() const;
    // The vector sources the style's layers read, by source id; used on the renderer's thread.
    void setVectorSources(std::map<QString, std::shared_ptr<VectorTileSource>> sources);
    // Called on a worker thread after each tile lands in the cache (a widget schedules a
    // repaint from it).
    void setTileReadyHandler(std::function<void()> handler);

    // The tile level drawn at a map zoom.
    int tileLevel(double zoom) const;
    // The tiles covering the view of `transform`, nearest the centre first; x is not
    // wrapped (a view across the antimeridian lists x < 0 or x >= 2^z).
    std::vector<TileId> visibleTiles(const Transform& transform) const;

    // Draws the map of `transform` into `painter`, whose coordinates are the view's points.
    // Returns whether every visible tile was drawn from its own image.
    bool compose(QPainter& painter, const Transform& transform);

    // Whether the tiles held for the view of `transform` are all its own and opaque, so that
    // nothing drawn under this renderer's layers would show.
    bool coversView(const Transform& transform);

    // Waits until no tile is queued or being drawn, at most `timeout`; for tests and tools.
    bool waitForIdle(std::chrono::milliseconds timeout);

    // Tiles rendered since the renderer was made.
    qint64 renderedTileCount() const;
    TileCache& cache();

private:
    struct State;

    // The data a tile is drawn from: per vector source, the source tile it wants.
    using DataTiles = std::vector<std::pair<QString, TileId>>;

    DataTiles dataTiles(const TileId& tile) const;
    // How good the data held for `tile` is: the more levels of its own data, the higher.
    int dataQuality(const DataTiles& data) const;
    // Asks the sources for the data of the view and redraws tiles whose data got better.
    void refreshData(const std::vector<TileId>& wanted);
    void queue(const TileId& tile, bool redraw = false);
    bool covers(const std::vector<TileId>& tiles, const Transform& transform);

    Options m_options;
    std::map<QString, std::shared_ptr<VectorTileSource>> m_vectorSources;
    std::shared_ptr<State> m_state;
    QThreadPool m_pool;
};

} // namespace map
