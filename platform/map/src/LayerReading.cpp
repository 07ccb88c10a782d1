/*
 * Reads a style's layers array into style.layers, warning instead of failing. A layer with an
 * unknown type, a missing or mismatched source, or an unreadable filter is left out, while an
 * unreadable property is warned about and kept at its default. Property names map through two
 * static tables, one for paint and one for layout, to entries that carry the layer type they
 * belong to and a closure that parses the JSON into the matching member. readLayers drives one
 * LayerReader over the array, and the style's sources must already be read, since readSource looks
 * each layer's source up in style.sources.
 */
#include "StyleReading.h"

#include "PropertyReading.h"
#include "SourceFields.h"

#include <QHash>

#include <functional>

namespace map::detail {

namespace {

using Type = StyleLayer::Type;

// Each kind pairs the expression type a value must have with the function that converts it, and
// readProperty receives the kind. The closures below keep references to these namespace-scope
// constants, which outlive the static tables.
const PropertyKind<QColor> kColor{ExpressionType::Color, true, false, &colorValue};
const PropertyKind<double> kNumber{ExpressionType::Number, true, false, &numberValue};
const PropertyKind<bool> kBoolean{ExpressionType::Boolean, false, false, &booleanValue};
const PropertyKind<QList<double>> kDashes{ExpressionType::Array, false, false, &dashValue};
const PropertyKind<QPointF> kOffset{ExpressionType::Array, true, false, &offsetValue};
const PropertyKind<QStringList> kFonts{ExpressionType::Array, false, false, &textListValue};
const PropertyKind<QString> kText{ExpressionType::String, false, true, &textValue};
const PropertyKind<LineCap> kLineCap{ExpressionType::String, false, false, &lineCapValue};
const PropertyKind<LineJoin> kLineJoin{ExpressionType::String, false, false, &lineJoinValue};
const PropertyKind<SymbolPlacement> kPlacement{ExpressionType::String, false, false, &symbolPlacementValue};
const PropertyKind<TextAnchor> kAnchor{ExpressionType::String, false, false, &textAnchorValue};
const PropertyKind<TextTransform> kTransform{ExpressionType::String, false, false, &textTransformValue};

// Reads one property into a layer: nothing, or the problem with its value.
using PropertyReader = std::function<std::optional<QString>(StyleLayer&, const QJsonValue&)>;

// layerType is checked before read runs, so a name valid for one layer type is refused on another.
struct PropertyEntry {
    Type layerType;
    PropertyReader read;
};

// Chooses paint or layout at compile time from the class the member pointer belongs to, so one
// pair of entry templates serves both tables.
template <class Group>
Group& groupOf(StyleLayer& layer)
{
    if constexpr (std::is_same_v<Group, StylePaint>)
        return layer.paint;
    else
        return layer.layout;
}

// This is passed as an entry's last argument and says whether the property may vary by feature.
constexpr bool kDataDriven = true;
constexpr bool kPerLayer = false; // may depend on the zoom, not on the feature

// Builds an entry whose closure reads JSON into the given member of layer.paint or layer.layout.
// The member's current constant goes to readProperty as its fallback.
template <class Group, class T>
PropertyEntry entry(Type layerType, StyleProperty<T> Group::*member, const PropertyKind<T>& kind, bool dataDriven)
{
    return {layerType, [member, &kind, dataDriven](StyleLayer& layer, const QJsonValue& json) -> std::optional<QString> {
                StyleProperty<T>& target = groupOf<Group>(layer).*member;
                auto value = readProperty(json, kind, dataDriven, target.constant());
                // On failure, the closure returns before the assignment, so the member keeps the
                // value it had and the warning can say it was left at its default.
                if (!value)
                    return value.error();
                target = std::move(*value);
                return std::nullopt;
            }};
}

// A property that is absent unless the style gives it; `fallback` stands in where evaluation fails.
template <class Group, class T>
PropertyEntry optionalEntry(Type layerType, std::optional<StyleProperty<T>> Group::*member, const PropertyKind<T>& kind,
                            T fallback)
{
    // These properties are always read as data-driven, with the fallback captured by value. The
    // optional is set only when the value reads, so a bad value leaves the property absent.
    return {layerType, [member, &kind, fallback](StyleLayer& layer, const QJsonValue& json) -> std::optional<QString> {
                auto value = readProperty(json, kind, kDataDriven, fallback);
                if (!value)
                    return value.error();
                groupOf<Group>(layer).*member = std::move(*value);
                return std::nullopt;
            }};
}

// Built on the first call as a function-local static and shared afterwards. The keys are the
// style's property names.
const QHash<QString, PropertyEntry>& paintProperties()
{
    using P = StylePaint;
    static const QHash<QString, PropertyEntry> properties{
        {QStringLiteral("background-color"), entry(Type::Background, &P::backgroundColor, kColor, kPerLayer)},
        {QStringLiteral("background-opacity"), entry(Type::Background, &P::backgroundOpacity, kNumber, kPerLayer)},
        {QStringLiteral("fill-color"), entry(Type::Fill, &P::fillColor, kColor, kDataDriven)},
        {QStringLiteral("fill-opacity"), entry(Type::Fill, &P::fillOpacity, kNumber, kDataDriven)},
        {QStringLiteral("fill-outline-color"), optionalEntry(Type::Fill, &P::fillOutlineColor, kColor, QColor(Qt::transparent))},
        {QStringLiteral("line-color"), entry(Type::Line, &P::lineColor, kColor, kDataDriven)},
        {QStringLiteral("line-opacity"), entry(Type::Line, &P::lineOpacity, kNumber, kDataDriven)},
        {QStringLiteral("line-width"), entry(Type::Line, &P::lineWidth, kNumber, kDataDriven)},
        {QStringLiteral("line-gap-width"), entry(Type::Line, &P::lineGapWidth, kNumber, kDataDriven)},
        {QStringLiteral("line-offset"), entry(Type::Line, &P::lineOffset, kNumber, kDataDriven)},
        {QStringLiteral("line-dasharray"), entry(Type::Line, &P::lineDasharray, kDashes, kDataDriven)},
        {QStringLiteral("circle-color"), entry(Type::Circle, &P::circleColor, kColor, kDataDriven)},
        {QStringLiteral("circle-radius"), entry(Type::Circle, &P::circleRadius, kNumber, kDataDriven)},
        {QStringLiteral("circle-opacity"), entry(Type::Circle, &P::circleOpacity, kNumber, kDataDriven)},
        {QStringLiteral("circle-stroke-color"), entry(Type::Circle, &P::circleStrokeColor, kColor, kDataDriven)},
        {QStringLiteral("circle-stroke-width"), entry(Type::Circle, &P::circleStrokeWidth, kNumber, kDataDriven)},
        {QStringLiteral("circle-stroke-opacity"), entry(Type::Circle, &P::circleStrokeOpacity, kNumber, kDataDriven)},
        {QStringLiteral("raster-opacity"), entry(Type::Raster, &P::rasterOpacity, kNumber, kPerLayer)},
        {QStringLiteral("text-color"), entry(Type::Symbol, &P::textColor, kColor, kDataDriven)},
        {QStringLiteral("text-opacity"), entry(Type::Symbol, &P::textOpacity, kNumber, kDataDriven)},
        {QStringLiteral("text-halo-color"), entry(Type::Symbol, &P::textHaloColor, kColor, kDataDriven)},
        {QStringLiteral("text-halo-width"), entry(Type::Symbol, &P::textHaloWidth, kNumber, kDataDriven)},
        {QStringLiteral("icon-opacity"), entry(Type::Symbol, &P::iconOpacity, kNumber, kDataDriven)},
    };
    return properties;
}

// Holds the layout counterpart of the paint table. The name visibility is missing on purpose,
// because readProperties handles it before the lookup.
const QHash<QString, PropertyEntry>& layoutProperties()
{
    using L = StyleLayout;
    static const QHash<QString, PropertyEntry> properties{
        {QStringLiteral("line-cap"), entry(Type::Line, &L::lineCap, kLineCap, kDataDriven)},
        {QStringLiteral("line-join"), entry(Type::Line, &L::lineJoin, kLineJoin, kDataDriven)},
        {QStringLiteral("symbol-placement"), entry(Type::Symbol, &L::symbolPlacement, kPlacement, kPerLayer)},
        {QStringLiteral("symbol-spacing"), entry(Type::Symbol, &L::symbolSpacing, kNumber, kPerLayer)},
        {QStringLiteral("symbol-sort-key"), optionalEntry(Type::Symbol, &L::symbolSortKey, kNumber, 0.0)},
        {QStringLiteral("text-field"), entry(Type::Symbol, &L::textField, kText, kDataDriven)},
        {QStringLiteral("text-font"), entry(Type::Symbol, &L::textFont, kFonts, kDataDriven)},
        {QStringLiteral("text-size"), entry(Type::Symbol, &L::textSize, kNumber, kDataDriven)},
        {QStringLiteral("text-max-width"), entry(Type::Symbol, &L::textMaxWidth, kNumber, kDataDriven)},
        {QStringLiteral("text-letter-spacing"), entry(Type::Symbol, &L::textLetterSpacing, kNumber, kDataDriven)},
        {QStringLiteral("text-anchor"), entry(Type::Symbol, &L::textAnchor, kAnchor, kDataDriven)},
        {QStringLiteral("text-offset"), entry(Type::Symbol, &L::textOffset, kOffset, kDataDriven)},
        {QStringLiteral("text-transform"), entry(Type::Symbol, &L::textTransform, kTransform, kDataDriven)},
        {QStringLiteral("text-allow-overlap"), entry(Type::Symbol, &L::textAllowOverlap, kBoolean, kPerLayer)},
        {QStringLiteral("text-ignore-placement"), entry(Type::Symbol, &L::textIgnorePlacement, kBoolean, kPerLayer)},
        {QStringLiteral("icon-image"), entry(Type::Symbol, &L::iconImage, kText, kDataDriven)},
        {QStringLiteral("icon-size"), entry(Type::Symbol, &L::iconSize, kNumber, kDataDriven)},
    };
    return properties;
}

// Properties that change nothing this map draws: left aside without a warning.
bool isIgnored(const QString& name)
{
    // For example, "line-color-transition" ends with "-transition", so it is skipped without a
    // warning.
    return name == QLatin1String("fill-antialias") || name.endsWith(QLatin1String("-transition"));
}

std::optional<Type> typeOf(const QString& name)
{
    // Maps the style's type names to layer types. An unknown name gives nullopt, which makes read
    // drop the layer.
    static const QHash<QString, Type> types{
        {QStringLiteral("background"), Type::Background}, {QStringLiteral("fill"), Type::Fill},
        {QStringLiteral("line"), Type::Line},             {QStringLiteral("circle"), Type::Circle},
        {QStringLiteral("symbol"), Type::Symbol},         {QStringLiteral("raster"), Type::Raster},
    };
    const auto found = types.constFind(name);
    return found == types.cend() ? std::nullopt : std::optional<Type>(*found);
}

class LayerReader {
public:
    LayerReader(Style& style, StyleWarnings& warnings) : m_style(style), m_warnings(warnings) {}

    // Reads in a fixed order: id, type, source, zoom range, filter, layout, paint. Any step that
    // rejects the layer returns before the push, so only complete layers are kept. m_place is set
    // first so that every warning names the layer.
    void read(const QJsonObject& json)
    {
        StyleLayer layer;
        layer.id = json.value(QLatin1String("id")).toString();
        m_place = quoted(layer.id);
        const QString typeName = json.value(QLatin1String("type")).toString();
        const auto type = typeOf(typeName);
        // Because m_warnings.add returns void, `return m_warnings.add(...)` warns and drops the
        // layer in one statement.
        if (!type)
            return m_warnings.add(QStringLiteral("layer type %1 not supported (layer left out)").arg(quoted(typeName)), m_place);
        layer.type = *type;
        // Background layers need no source. Every other type must pass readSource.
        if (layer.type != Type::Background && !readSource(json, layer))
            return;
        // The zoom range falls back to 0 and 24 wherever finiteNumber yields nothing.
        layer.minZoom = finiteNumber(json.value(QLatin1String("minzoom"))).value_or(0);
        layer.maxZoom = finiteNumber(json.value(QLatin1String("maxzoom"))).value_or(24);
        // An unreadable filter drops the whole layer, unlike an unreadable property, which only
        // falls back to its default.
        if (json.contains(QLatin1String("filter"))) {
            auto filter = StyleFilter::parse(json.value(QLatin1String("filter")));
            if (!filter)
                return m_warnings.add(filter.error() + QStringLiteral(" in a filter (layer left out)"), m_place);
            layer.filter = std::move(*filter);
        }
        // Layout is read before paint. A missing group reads as an empty QJsonObject, so the layer
        // keeps all its defaults.
        readProperties(layer, json.value(QLatin1String("layout")).toObject(), layoutProperties(), QStringLiteral("layout"));
        readProperties(layer, json.value(QLatin1String("paint")).toObject(), paintProperties(), QStringLiteral("paint"));
        m_style.layers.push_back(std::move(layer));
    }

private:
    // Three checks each drop the layer with their own warning. The source must be known, a raster
    // layer must sit on a raster source and any other layer on a non-raster one, and a vector
    // source needs a source-layer.
    bool readSource(const QJsonObject& json, StyleLayer& layer)
    {
        layer.source = json.value(QLatin1String("source")).toString();
        const auto source = m_style.sources.find(layer.source);
        if (source == m_style.sources.end()) {
            // The place adds the source's name, so the warning tells which source is missing.
            m_warnings.add(QStringLiteral("layers without their source left out"),
                           m_place + QStringLiteral(" (%1)").arg(quoted(layer.source)));
            return false;
        }
        const bool raster = source->second.type == StyleSource::Type::Raster;
        if (raster != (layer.type == Type::Raster)) {
            m_warnings.add(QStringLiteral("layers on a source of another kind left out"), m_place);
            return false;
        }
        layer.sourceLayer = json.value(QLatin1String("source-layer")).toString();
        // Only a vector source requires source-layer, so other non-raster sources pass with it
        // empty.
        if (source->second.type == StyleSource::Type::Vector && layer.sourceLayer.isEmpty()) {
            m_warnings.add(QStringLiteral("layers on a vector source without \"source-layer\" left out"), m_place);
            return false;
        }
        return true;
    }

    void readProperties(StyleLayer& layer, const QJsonObject& json, const QHash<QString, PropertyEntry>& table,
                        const QString& group)
    {
        // Each key is looked up in the group's table. A name missing from the table, or one
        // belonging to another layer type such as fill-color on a line layer, is warned about
        // unless isIgnored accepts it.
        for (auto it = json.begin(); it != json.end(); ++it) {
            const QString& name = it.key();
            // The name visibility is valid only in layout. In paint it finds no table entry and is
            // warned about like any unknown name.
            if (group == QLatin1String("layout") && name == QLatin1String("visibility")) {
                readVisibility(layer, it.value());
                continue;
            }
            const auto found = table.constFind(name);
            if (found == table.cend() || found->layerType != layer.type) {
                if (!isIgnored(name))
                    m_warnings.add(QStringLiteral("%1 property %2 ignored").arg(group, quoted(name)), m_place);
                continue;
            }
            // The reader's problem becomes a warning placed at the layer followed by the property
            // name. The property itself keeps the value it had.
            if (const auto problem = found->read(layer, it.value()))
                m_warnings.add(*problem + QStringLiteral(" (property left at its default)"), m_place + u' ' + name);
        }
    }

    void readVisibility(StyleLayer& layer, const QJsonValue& json)
    {
        // Only exactly "visible" or "none" are accepted. Any other value, including a non-string
        // one, leaves layer.visible unchanged and warns.
        if (json == QLatin1String("visible") || json == QLatin1String("none"))
            layer.visible = json == QLatin1String("visible");
        else
            m_warnings.add(QStringLiteral("unreadable \"visibility\" (layer shown)"), m_place);
    }

    Style& m_style;
    StyleWarnings& m_warnings;
    QString m_place;
};

} // namespace

// A non-object entry reads as an empty object, whose empty type name fails typeOf, so it is warned
// about and left out.
void readLayers(const QJsonArray& layers, Style& style, StyleWarnings& warnings)
{
    LayerReader reader(style, warnings);
    int count = 0;
    for (const auto& layer : layers) {
        // The count is taken before reading, so the first entry past kMaxLayers warns once and
        // ends the loop. Every later layer is dropped, even valid ones.
        if (++count > Style::kMaxLayers) {
            warnings.add(QStringLiteral("layers beyond the first %1 left out").arg(Style::kMaxLayers));
            return;
        }
        reader.read(layer.toObject());
    }
}

} // namespace map::detail
