#include "map/Style.h"

#include "CssColor.h"
#include "JsonReading.h"
#include "LogText.h"
#include "map/Errors.h"
#include "map/GeoJson.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace map {

namespace {

// Tiles come from the web only: an http(s) address with a host once the placeholders are filled.
bool isWebTileAddress(QString pattern)
{
    pattern.replace(QLatin1String("{z}"), QLatin1String("0"))
        .replace(QLatin1String("{x}"), QLatin1String("0"))
        .replace(QLatin1String("{y}"), QLatin1String("0"));
    const QUrl url(pattern, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

template <class T>
std::optional<T> constant(const QJsonValue& value);

template <>
std::optional<double> constant<double>(const QJsonValue& value)
{
    return number(value);
}

template <>
std::optional<QColor> constant<QColor>(const QJsonValue& value)
{
    return value.isString() ? detail::parseCssColor(value.toString()) : std::nullopt;
}

template <class T>
std::optional<StyleValue<T>> curve(std::vector<std::pair<double, T>> stops, double base)
{
    if (stops.empty() || int(stops.size()) > Style::kMaxStops || !(base > 0))
        return std::nullopt;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (stops[i].first < stops[i - 1].first)
            return std::nullopt;
    }
    return StyleValue<T>(std::move(stops), base);
}

// {"stops": [[zoom, value] ...], "base": b}: a zoom function of the classic form.
template <class T>
std::optional<StyleValue<T>> zoomFunction(const QJsonObject& function)
{
    const auto type = function.value(QLatin1String("type")).toString(QStringLiteral("exponential"));
    if (function.contains(QLatin1String("property")) || type != QLatin1String("exponential"))
        return std::nullopt;
    const auto stopsJson = function.value(QLatin1String("stops")).toArray();
    if (stopsJson.size() > Style::kMaxStops)
        return std::nullopt;
    std::vector<std::pair<double, T>> stops;
    for (const auto& stop : stopsJson) {
        const auto pair = stop.toArray();
        const auto zoom = number(pair.at(0));
        const auto value = constant<T>(pair.at(1));
        if (pair.size() != 2 || !zoom || !value)
            return std::nullopt;
        stops.emplace_back(*zoom, *value);
    }
    const auto base = function.contains(QLatin1String("base")) ? number(function.value(QLatin1String("base")))
                                                                : std::optional<double>(1.0);
    return base ? curve(std::move(stops), *base) : std::nullopt;
}

// ["interpolate", ["linear"] or ["exponential", base], ["zoom"], z0, v0, z1, v1 ...].
template <class T>
std::optional<StyleValue<T>> interpolation(const QJsonArray& expression)
{
    if (expression.size() < 5 || expression.size() % 2 == 0 || expression.size() > 3 + 2 * Style::kMaxStops
        || expression.at(2).toArray() != QJsonArray{QStringLiteral("zoom")})
        return std::nullopt;
    const auto kind = expression.at(1).toArray();
    double base = 1.0;
    if (kind == QJsonArray{QStringLiteral("linear")}) {
        base = 1.0;
    } else if (kind.size() == 2 && kind.at(0) == QLatin1String("exponential") && number(kind.at(1))) {
        base = kind.at(1).toDouble();
    } else {
        return std::nullopt;
    }
    std::vector<std::pair<double, T>> stops;
    for (qsizetype i = 3; i + 1 < expression.size(); i += 2) {
        const auto zoom = number(expression.at(i));
        const auto value = constant<T>(expression.at(i + 1));
        if (!zoom || !value)
            return std::nullopt;
        stops.emplace_back(*zoom, *value);
    }
    return curve(std::move(stops), base);
}

template <class T>
std::optional<StyleValue<T>> styleValue(const QJsonValue& json)
{
    if (json.isObject())
        return zoomFunction<T>(json.toObject());
    if (json.isArray()) {
        const auto array = json.toArray();
        return array.at(0) == QLatin1String("interpolate") ? interpolation<T>(array) : std::nullopt;
    }
    const auto value = constant<T>(json);
    return value ? std::optional<StyleValue<T>>(StyleValue<T>(*value)) : std::nullopt;
}

class Reader {
public:
    explicit Reader(Style& style) : m_style(style) {}

    void readSources(const QJsonObject& sources)
    {
        int count = 0;
        for (auto it = sources.begin(); it != sources.end(); ++it) {
            if (++count > Style::kMaxSources) {
                warn(QStringLiteral("sources beyond the first %1").arg(Style::kMaxSources));
                return;
            }
            readSource(it.key(), it.value().toObject());
        }
    }

    void readLayers(const QJsonArray& layers)
    {
        int count = 0;
        for (const auto& layer : layers) {
            if (++count > Style::kMaxLayers) {
                warn(QStringLiteral("layers beyond the first %1").arg(Style::kMaxLayers));
                return;
            }
            readLayer(layer.toObject());
        }
    }

private:
    void warn(const QString& text) { m_style.warnings.append(text); }

    void readSource(const QString& id, const QJsonObject& json)
    {
        const auto type = json.value(QLatin1String("type")).toString();
        StyleSource source;
        source.attribution = json.value(QLatin1String("attribution")).toString();
        source.minZoom = number(json.value(QLatin1String("minzoom"))).value_or(0);
        source.maxZoom = number(json.value(QLatin1String("maxzoom"))).value_or(22);
        if (type == QLatin1String("geojson")) {
            source.type = StyleSource::Type::GeoJson;
            const auto data = json.value(QLatin1String("data"));
            if (data.isString()) {
                source.dataAddress = data.toString();
            } else {
                auto features = parseGeoJson(data);
                if (!features) {
                    warn(QStringLiteral("source \"%1\": %2").arg(id, features.error().localizedDescription()));
                    return;
                }
                source.features = std::make_shared<const FeatureCollection>(std::move(*features));
            }
        } else if (type == QLatin1String("raster")) {
            source.type = StyleSource::Type::Raster;
            int refused = 0;
            for (const auto& tile : json.value(QLatin1String("tiles")).toArray()) {
                if (!tile.isString())
                    continue;
                if (isWebTileAddress(tile.toString()))
                    source.tiles.append(tile.toString());
                else
                    ++refused;
            }
            // The addresses stay out of the log: they may carry an access key.
            if (refused > 0 && !source.tiles.isEmpty())
                warn(QStringLiteral("source \"%1\": %2 tile addresses that are not http(s) left out").arg(id).arg(refused));
            if (source.tiles.isEmpty()) {
                warn(QStringLiteral("source \"%1\": raster source without http(s) tile addresses").arg(id));
                return;
            }
            const auto tileSize = number(json.value(QLatin1String("tileSize"))).value_or(512);
            source.tileSize = tileSize >= 64 && tileSize <= 1024 ? int(tileSize) : 512;
        } else {
            warn(QStringLiteral("source \"%1\": type \"%2\"").arg(id, type));
            return;
        }
        m_style.sources.emplace(id, std::move(source));
    }

    void readLayer(const QJsonObject& json)
    {
        StyleLayer layer;
        layer.id = json.value(QLatin1String("id")).toString();
        const auto type = json.value(QLatin1String("type")).toString();
        if (type == QLatin1String("background"))
            layer.type = StyleLayer::Type::Background;
        else if (type == QLatin1String("fill"))
            layer.type = StyleLayer::Type::Fill;
        else if (type == QLatin1String("line"))
            layer.type = StyleLayer::Type::Line;
        else if (type == QLatin1String("raster"))
            layer.type = StyleLayer::Type::Raster;
        else
            return warn(QStringLiteral("layer \"%1\": type \"%2\"").arg(layer.id, type));

        if (layer.type != StyleLayer::Type::Background) {
            layer.source = json.value(QLatin1String("source")).toString();
            const auto source = m_style.sources.find(layer.source);
            if (source == m_style.sources.end())
                return warn(QStringLiteral("layer \"%1\": no source \"%2\"").arg(layer.id, layer.source));
            const bool raster = source->second.type == StyleSource::Type::Raster;
            if (raster != (layer.type == StyleLayer::Type::Raster))
                return warn(QStringLiteral("layer \"%1\": source \"%2\" of another kind").arg(layer.id, layer.source));
        }
        layer.minZoom = number(json.value(QLatin1String("minzoom"))).value_or(0);
        layer.maxZoom = number(json.value(QLatin1String("maxzoom"))).value_or(24);
        if (json.contains(QLatin1String("filter"))) {
            auto filter = StyleFilter::parse(json.value(QLatin1String("filter")));
            if (!filter)
                return warn(QStringLiteral("layer \"%1\": filter").arg(layer.id));
            layer.filter = std::move(*filter);
        }
        const auto layout = json.value(QLatin1String("layout")).toObject();
        for (auto it = layout.begin(); it != layout.end(); ++it) {
            if (it.key() == QLatin1String("visibility") && it.value().isString())
                layer.visible = it.value().toString() != QLatin1String("none");
            else
                warn(QStringLiteral("layer \"%1\": layout \"%2\"").arg(layer.id, it.key()));
        }
        const auto paint = json.value(QLatin1String("paint")).toObject();
        for (auto it = paint.begin(); it != paint.end(); ++it) {
            if (!readPaint(layer, it.key(), it.value()))
                warn(QStringLiteral("layer \"%1\": paint \"%2\"").arg(layer.id, it.key()));
        }
        m_style.layers.push_back(std::move(layer));
    }

    static bool readPaint(StyleLayer& layer, const QString& name, const QJsonValue& json)
    {
        static const char* const prefixes[] = {"background-", "fill-", "line-", "raster-"};
        const QLatin1String prefix(prefixes[int(layer.type)]);
        if (!name.startsWith(prefix))
            return false;
        const QString property = name.mid(prefix.size());
        if (property == QLatin1String("opacity"))
            return assign(layer.opacity, styleValue<double>(json));
        if (layer.type == StyleLayer::Type::Raster)
            return false;
        if (property == QLatin1String("color"))
            return assign(layer.color, styleValue<QColor>(json));
        if (layer.type == StyleLayer::Type::Fill && property == QLatin1String("outline-color")) {
            auto value = styleValue<QColor>(json);
            layer.outlineColor = value;
            return value.has_value();
        }
        if (layer.type == StyleLayer::Type::Line && property == QLatin1String("width"))
            return assign(layer.width, styleValue<double>(json));
        return false;
    }

    template <class T>
    static bool assign(StyleValue<T>& target, std::optional<StyleValue<T>> value)
    {
        if (!value)
            return false;
        target = std::move(*value);
        return true;
    }

    Style& m_style;
};

} // namespace

base::Result<Style> Style::parse(const QByteArray& document)
{
    auto json = detail::readJson(document, kMaxBytes, kMaxDepth, ErrorCode::StyleTooLarge, ErrorCode::StyleUnreadable);
    if (!json)
        return base::failure(json.error());
    const auto root = json->object();
    if (!json->isObject() || root.value(QLatin1String("version")) != QJsonValue(8)
        || !root.value(QLatin1String("layers")).isArray())
        return base::failure(makeError(ErrorCode::StyleUnreadable));
    const auto sources = root.value(QLatin1String("sources"));
    if (!sources.isObject() && !sources.isUndefined())
        return base::failure(makeError(ErrorCode::StyleUnreadable));

    Style style;
    style.name = root.value(QLatin1String("name")).toString();
    Reader reader(style);
    reader.readSources(sources.toObject());
    reader.readLayers(root.value(QLatin1String("layers")).toArray());
    static const QStringList known{QStringLiteral("version"), QStringLiteral("name"), QStringLiteral("sources"),
                                   QStringLiteral("layers")};
    for (const auto& key : root.keys()) {
        if (!known.contains(key))
            style.warnings.append(QStringLiteral("\"%1\"").arg(key));
    }
    if (!style.warnings.isEmpty())
        qWarning().noquote() << "map: style parts left out:" << detail::cappedList(style.warnings);
    return style;
}

Style Style::fallback(const QColor& background)
{
    Style style;
    StyleLayer layer;
    layer.id = QStringLiteral("background");
    layer.color = StyleValue<QColor>(background);
    style.layers.push_back(std::move(layer));
    return style;
}

QStringList Style::attributions() const
{
    QStringList result;
    for (const auto& [id, source] : sources) {
        if (!source.attribution.isEmpty() && !result.contains(source.attribution))
            result.append(source.attribution);
    }
    return result;
}

} // namespace map
