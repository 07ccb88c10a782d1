/*
 * Reads the style's "sources" object into Style::sources, reusing one SourceReader for every
 * entry. Each entry is read by its type. A geojson source keeps either inline features or a data
 * address. Raster and vector sources need at least one http(s) tile or TileJSON address, and may
 * add a scheme, bounds, an encoding and a tile size. Problems become warnings tagged with the
 * quoted source id. Unusable sources are left out, while bad optional fields fall back to
 * defaults. Only the first Style::kMaxSources entries are read.
 */
#include "StyleReading.h"

#include "ExpressionParser.h"
#include "SourceFields.h"
#include "map/GeoJson.h"

namespace map::detail {

namespace {

// Sources may declare zooms up to 30, beyond the default maxzoom of 22.
constexpr double kMaxSourceZoom = 30;

class SourceReader {
public:
    SourceReader(Style& style, StyleWarnings& warnings) : m_style(style), m_warnings(warnings) {}

    void read(const QString& id, const QJsonObject& json)
    {
        // Set on every read so that each warning names the source being read.
        m_place = quoted(id);
        const QString type = json.value(QLatin1String("type")).toString();
        StyleSource source;
        source.attribution = json.value(QLatin1String("attribution")).toString();
        readZoomRange(json, source);
        bool kept = false;
        if (type == QLatin1String("geojson")) {
            source.type = StyleSource::Type::GeoJson;
            kept = readGeoJson(json, source);
        } else if (type == QLatin1String("raster") || type == QLatin1String("vector")) {
            source.type = type == QLatin1String("raster") ? StyleSource::Type::Raster : StyleSource::Type::Vector;
            kept = readTiled(json, source);
        } else {
            // An unknown type only warns; `kept` stays false, so the source is left out.
            m_warnings.add(QStringLiteral("source type %1 not supported (source left out)").arg(quoted(type)), m_place);
        }
        if (kept)
            m_style.sources.emplace(id, std::move(source));
    }

private:
    void readZoomRange(const QJsonObject& json, StyleSource& source)
    {
        // A missing key defaults to 0 or 22, while a present non-number gives nothing. Any
        // failure, for example minzoom 5 with maxzoom 3, sets neither field and leaves
        // StyleSource's own values.
        const auto minZoom = json.contains(QLatin1String("minzoom")) ? finiteNumber(json.value(QLatin1String("minzoom"))) : 0.0;
        const auto maxZoom = json.contains(QLatin1String("maxzoom")) ? finiteNumber(json.value(QLatin1String("maxzoom"))) : 22.0;
        if (!minZoom || !maxZoom || *minZoom < 0 || *maxZoom > kMaxSourceZoom || *minZoom > *maxZoom) {
            m_warnings.add(QStringLiteral("unreadable \"minzoom\" or \"maxzoom\" (0 to 22 used)"), m_place);
            return;
        }
        source.minZoom = *minZoom;
        source.maxZoom = *maxZoom;
    }

    bool readGeoJson(const QJsonObject& json, StyleSource& source)
    {
        const auto data = json.value(QLatin1String("data"));
        // A string is kept as an address for loadSourceData to fetch later; it is not checked
        // here.
        if (data.isString()) {
            source.dataAddress = data.toString();
            return true;
        }
        // Any other value is parsed as inline GeoJSON, and a parse failure drops the source.
        auto features = parseGeoJson(data);
        if (!features) {
            m_warnings.add(features.error().localizedDescription() + QStringLiteral(" (source left out)"), m_place);
            return false;
        }
        source.features = std::make_shared<const FeatureCollection>(std::move(*features));
        return true;
    }

    // Raster and vector sources. The addresses stay out of the warnings: they may carry a key.
    bool readTiled(const QJsonObject& json, StyleSource& source)
    {
        int refused = 0;
        // A "tiles" value that is not an array reads as empty, so it counts neither as kept nor as
        // refused.
        for (const auto& tile : json.value(QLatin1String("tiles")).toArray()) {
            if (tile.isString() && isWebAddress(tile.toString()))
                source.tiles.append(tile.toString());
            else
                ++refused;
        }
        const QJsonValue url = json.value(QLatin1String("url"));
        if (url.isString() && isWebAddress(url.toString()))
            source.url = url.toString();
        else if (!url.isUndefined())
            ++refused;
        // At least one usable tile or TileJSON address is needed to keep the source.
        if (source.tiles.isEmpty() && source.url.isEmpty()) {
            m_warnings.add(QStringLiteral("source without http(s) tile or TileJSON addresses (source left out)"), m_place);
            return false;
        }
        if (refused > 0)
            m_warnings.add(QStringLiteral("addresses that are not http(s) left out"), m_place);

        const QJsonValue scheme = json.value(QLatin1String("scheme"));
        // Only "tms" and "xyz" are read; any other present value warns and leaves the default
        // scheme.
        if (scheme == QLatin1String("tms"))
            source.scheme = StyleSource::Scheme::Tms;
        else if (!scheme.isUndefined() && scheme != QLatin1String("xyz"))
            m_warnings.add(QStringLiteral("unreadable \"scheme\" (xyz used)"), m_place);
        const QJsonValue area = json.value(QLatin1String("bounds"));
        if (!area.isUndefined()) {
            // Bad bounds warn and leave source.bounds empty, so the source stays.
            source.bounds = readBounds(area);
            if (!source.bounds)
                m_warnings.add(QStringLiteral("unreadable \"bounds\" (the whole world used)"), m_place);
        }
        const QJsonValue encoding = json.value(QLatin1String("encoding"));
        // An encoding other than "mvt" drops the whole source, even after the fields above were
        // set.
        if (!encoding.isUndefined() && encoding != QLatin1String("mvt")) {
            m_warnings.add(QStringLiteral("tile encoding %1 not supported (source left out)").arg(quoted(encoding.toString())),
                           m_place);
            return false;
        }
        const double tileSize = finiteNumber(json.value(QLatin1String("tileSize"))).value_or(512);
        // A non-number or a size outside 64..1024 gives 512, and a fraction is cut, so 256.7
        // becomes 256.
        source.tileSize = tileSize >= 64 && tileSize <= 1024 ? int(tileSize) : 512;
        return true;
    }

    Style& m_style;
    StyleWarnings& m_warnings;
    QString m_place;
};

} // namespace

void readSources(const QJsonObject& sources, Style& style, StyleWarnings& warnings)
{
    SourceReader reader(style, warnings);
    int count = 0;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        // The first entry past the limit adds one warning and stops the loop.
        if (++count > Style::kMaxSources) {
            warnings.add(QStringLiteral("sources beyond the first %1 left out").arg(Style::kMaxSources));
            return;
        }
        reader.read(it.key(), it.value().toObject());
    }
}

} // namespace map::detail
