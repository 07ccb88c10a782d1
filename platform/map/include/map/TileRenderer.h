#pragma once

#include "map/Style.h"
#include "map/TileDrawing.h"
#include "map/TileId.h"
#include "map/VectorTileData.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace map {

// Draws the background layers, the fill, line and circle layers over GeoJSON and vector sources
// and the labels of symbol layers over vector sources of a style into square tile images (raster
// layers are left to their own source). Vector layers read the tile's data handed in (see
// VectorTileSource): the layer named by `source-layer` of the tile of their source; data of an
// ancestor tile is drawn clipped and scaled (overzoom). Paint that depends on the feature is
// evaluated per feature; line gaps and offsets are not drawn; icons are not drawn (named once in
// the log when the renderer is made). Labels are placed per tile (LabelPlacer), above every
// other layer. A tile of level z is tilePoints() points
// wide and is drawn at the style zoom z - log2(512 / tilePoints()), so that 256-point
// tiles of level z + 1 match a map at zoom z. Geometry is clipped to the tile (plus a
// margin for line widths) and points closer than a fraction of a pixel are dropped.
//
// Const and immutable: any number of threads may render with one renderer at once.
class TileRenderer {
public:
    struct Options {
        // Background layers are drawn only in tiles with vector data of some source, so that
        // what lies under the style shows where its tiles are missing.
        bool backgroundsNeedData = false;
    };

    explicit TileRenderer(std::shared_ptr<const Style> style, int tilePoints = 256, qreal devicePixelRatio = 1);
    TileRenderer(std::shared_ptr<const Style> style, int tilePoints, qreal devicePixelRatio, Options options);

    const std::shared_ptr<const Style>& style() const { return m_style; }
    int tilePoints() const { return m_tilePoints; }
    qreal devicePixelRatio() const { return m_devicePixelRatio; }
    int tilePixels() const;
    double styleZoom(int level) const;

    // The colour of the style's background at `zoom`, transparent without one.
    QColor background(double zoom) const;

    // The vector sources of the style, by id.
    const QStringList& vectorSources() const { return m_vectorSources; }

    // Projects and clips the tile's geometry into tile pixels; vector layers read `data`.
    TileDrawing prepare(const TileId& tile, const VectorTileSet& data = {}) const;
    // Draws a prepared tile; `painter` works in tile pixels.
    static void paint(const TileDrawing& drawing, QPainter& painter);
    // prepare() and paint() into a new image of tilePixels() square, with the device pixel
    // ratio set.
    QImage render(const TileId& tile, const VectorTileSet& data = {}) const;

private:
    std::shared_ptr<const Style> m_style;
    int m_tilePoints;
    qreal m_devicePixelRatio;
    Options m_options;
    QStringList m_vectorSources;
};

} // namespace map
