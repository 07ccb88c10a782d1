#pragma once

#include "base/Result.h"
#include "map/CoordinateBounds.h"
#include "map/Feature.h"
#include "map/StyleLayer.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace map {

struct StyleSource {
    enum class Type { GeoJson, Raster, Vector };
    // How tile rows count: "xyz" from the north edge down, "tms" from the south edge up.
    enum class Scheme { Xyz, Tms };

    Type type = Type::GeoJson;
    // GeoJSON: the features, present once loaded (inline data is loaded while parsing),
    // and the address of the data when it was given as one.
    std::shared_ptr<const FeatureCollection> features;
    QString dataAddress;
    // Raster and vector: tile address templates with {z}, {x} and {y} (and the other tokens of
    // the format), or the address of a TileJSON document (`url`) that supplies them with the
    // fields below, or both; the tile size in points. Only http(s) addresses with a host are kept
    // (neither kind is fetched while reading the style).
    QStringList tiles;
    QString url;
    int tileSize = 512;
    double minZoom = 0;
    double maxZoom = 22;
    Scheme scheme = Scheme::Xyz;
    // Where the source has tiles: west, south, east, north in degrees; the whole world when absent.
    std::optional<CoordinateBounds> bounds;
    QString attribution;
};

// A map style: the subset of the version 8 style document that this map draws (see StyleLayer
// and StyleSource for what it reads).
//
// Reading never fails over parts it does not know: unknown source and layer types, layers
// whose filters use what is not supported, properties it does not read and values it cannot
// read are left out (a property then keeps its default), each named in `warnings` and all of
// them in one warning in the log. A warning names one problem and the layers or sources it was
// met in; there are at most kMaxWarnings of them and then one that counts the rest. Reading
// fails (StyleUnreadable, StyleTooLarge) only for a document that is no style at all or is
// beyond the size limits; the caller then shows fallback(), a background-only style.
class Style {
public:
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxLayers = 1000;
    static constexpr int kMaxSources = 100;
    static constexpr int kMaxStops = 256;
    static constexpr int kMaxWarnings = 50;

    static base::Result<Style> parse(const QByteArray& document);
    static Style fallback(const QColor& background = QColor(0xe8, 0xe6, 0xe1));

    QString name;
    std::map<QString, StyleSource> sources;
    std::vector<StyleLayer> layers;
    QStringList warnings;

    // The attributions of all sources, each once, in the order of the source ids.
    QStringList attributions() const;
};

} // namespace map
