// A map style document as the map reads it, then every layer's filter and properties evaluated
// for a point, a line and a polygon at a few zooms, and two tiles prepared from it.

#include "FuzzTarget.h"

#include "map/GeoJsonFeatureAccess.h"
#include "map/Style.h"
#include "map/TileRenderer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A test feature whose properties come from a JSON object literal. A literal that fails to parse
// would leave the properties empty.
map::Feature feature(map::Feature::Kind kind, const char* properties)
{
    map::Feature made;
    made.kind = kind;
    made.properties = QJsonDocument::fromJson(properties).object();
    made.id = 7;
    return made;
}

// The fold expression evaluates each property in argument order and discards the value. Only
// crashes and failed properties count as findings.
template <class... Properties>
void evaluate(const map::ExpressionContext& context, const Properties&... properties)
{
    (static_cast<void>(properties.evaluate(context)), ...);
}

void evaluateLayer(const map::StyleLayer& layer, const map::ExpressionContext& context)
{
    const map::StylePaint& p = layer.paint;
    const map::StyleLayout& l = layer.layout;
    // The filter's answer is ignored, so every property is evaluated even for features the filter
    // would reject, and property code meets inputs it would otherwise never see.
    static_cast<void>(layer.filter.matches(*context.feature, context.zoom));
    evaluate(context, p.backgroundColor, p.backgroundOpacity, p.fillColor, p.fillOpacity, p.lineColor, p.lineOpacity,
             p.lineWidth, p.lineGapWidth, p.lineOffset, p.lineDasharray, p.circleColor, p.circleRadius, p.circleOpacity,
             p.circleStrokeColor, p.circleStrokeWidth, p.circleStrokeOpacity, p.rasterOpacity, p.textColor,
             p.textOpacity, p.textHaloColor, p.textHaloWidth, p.iconOpacity);
    evaluate(context, l.lineCap, l.lineJoin, l.symbolPlacement, l.symbolSpacing, l.textField, l.textFont, l.textSize,
             l.textMaxWidth, l.textLetterSpacing, l.textAnchor, l.textOffset, l.textTransform, l.textAllowOverlap,
             l.textIgnorePlacement, l.iconImage, l.iconSize);
    // These two properties are optional, and are evaluated only when the style sets them.
    if (p.fillOutlineColor)
        evaluate(context, *p.fillOutlineColor);
    if (l.symbolSortKey)
        evaluate(context, *l.symbolSortKey);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A document the parser refuses is a normal outcome, not a failure.
    auto style = map::Style::parse(fuzz::bytes(data, size));
    if (!style)
        return 0;
    fuzz::require(int(style->layers.size()) <= map::Style::kMaxLayers, "at most kMaxLayers layers");
    fuzz::require(int(style->sources.size()) <= map::Style::kMaxSources, "at most kMaxSources sources");
    // The bound is kMaxWarnings + 1 because, as the property text says, the list may hold one
    // extra entry for a count.
    fuzz::require(style->warnings.size() <= map::Style::kMaxWarnings + 1, "at most kMaxWarnings warnings and a count");
    for (const auto& [id, source] : style->sources) {
        // The prefix check ignores case, so "https" and "HTTP" addresses pass as well.
        for (const QString& tile : source.tiles)
            fuzz::require(tile.startsWith(QLatin1String("http"), Qt::CaseInsensitive), "tile addresses are web addresses");
    }

    // Static, so the three features are built once and shared by every input.
    static const map::Feature features[] = {
        feature(map::Feature::Kind::Point, R"({"class":"city","name":"Riga","population":600000,"rank":2})"),
        feature(map::Feature::Kind::Line, R"({"class":"primary","name":"Brivibas","oneway":true,"lanes":4})"),
        feature(map::Feature::Kind::Polygon, R"({"class":"park","area":"12.5","name:en":"Park"})"),
    };
    for (const auto& layer : style->layers) {
        for (const auto& item : features) {
            // One access object per feature serves all three zooms: the lowest, a fractional one
            // and the highest.
            const map::GeoJsonFeatureAccess access(item);
            for (const double zoom : {0.0, 10.5, 22.0})
                evaluateLayer(layer, {zoom, &access});
        }
    }
    // The parsed style is moved into the renderer here, after evaluation is done, so it must not
    // be read after this line.
    const map::TileRenderer renderer(std::make_shared<const map::Style>(std::move(*style)), 64);
    for (const map::TileId& tile : {map::TileId{0, 0, 0}, map::TileId{5, 17, 9}})
        static_cast<void>(renderer.prepare(tile));
    return 0;
}
