#pragma once

#include "map/Style.h"
#include "map/TileDrawing.h"
#include "map/TileId.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace map {

// Draws the background layers and the fill, line and circle layers over GeoJSON sources of a
// style into square tile images (raster layers are left to their own source; symbol layers and
// layers over vector sources to their renderers). Paint that depends on the feature is
// evaluated per feature; line gaps and offsets are not drawn. A tile of level z is tilePoints() points
// wide and is drawn at the style zoom z - log2(512 / tilePoints()), so that 256-point
// tiles of level z + 1 match a map at zoom z. Geometry is clipped to the tile (plus a
// margin for line widths) and points closer than a fraction of a pixel are dropped.
//
// Const and immutable: any number of threads may render with one renderer at once.
class TileRenderer {
public:
    explicit TileRenderer(std::shared_ptr<const Style> style, int tilePoints = 256, qreal devicePixelRatio = 1);

    const std::shared_ptr<const Style>& style() const { return m_style; }
    int tilePoints() const { return m_tilePoints; }
    qreal devicePixelRatio() const { return m_devicePixelRatio; }
    int tilePixels() const;
    double styleZoom(int level) const;

    // The colour of the style's background at `zoom`, transparent without one.
    QColor background(double zoom) const;

    // Projects and clips the tile's geometry into tile pixels.
    TileDrawing prepare(const TileId& tile) const;
    // Draws a prepared tile; `painter` works in tile pixels.
    static void paint(const TileDrawing& drawing, QPainter& painter);
    // prepare() and paint() into a new image of tilePixels() square, with the device pixel
    // ratio set.
    QImage render(const TileId& tile) const;

private:
    std::shared_ptr<const Style> m_style;
    int m_tilePoints;
    qreal m_devicePixelRatio;
};

} // namespace map
