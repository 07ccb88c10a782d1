// The style document's layers, their typed paint and layout properties, vector and raster
// sources, and the warnings for what is left out.
#include "MapTestSupport.h"

#include "map/GeoJsonFeatureAccess.h"
#include "map/Style.h"
#include "map/TextFontHint.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using map::Style;
using map::StyleLayer;

namespace {

// Default sources shared by most tests. "streets" sets every source field the parser reads, and
// "points" holds inline GeoJSON. Bounds are given as west, south, east, north.
const QByteArray kSources = R"({
    "streets": {"type": "vector", "tiles": ["https://tiles.example/{z}/{x}/{y}.pbf"], "minzoom": 2, "maxzoom": 14,
                "bounds": [-10, 35, 30, 60], "scheme": "tms", "attribution": "© Example"},
    "points": {"type": "geojson", "data": {"type": "Point", "coordinates": [30, 60]}}})";

// Assembles a version-8 style from a layers array and a sources object. The default sources let
// layers refer to "streets" and "points".
QByteArray withLayers(const QByteArray& layers, const QByteArray& sources = kSources)
{
    return R"({"version":8,"sources":)" + sources + R"(,"layers":)" + layers + "}";
}

// The style of one layer, which must be kept.
Style oneLayer(const QByteArray& layer, int expectedWarnings = 0)
{
    // If parsing fails, the failure is recorded and a default Style is returned. Otherwise the
    // layer must survive, and exactly expectedWarnings warnings must appear.
    auto style = Style::parse(withLayers("[" + layer + "]"));
    EXPECT_TRUE(style.has_value());
    if (!style)
        return {};
    EXPECT_EQ(style->layers.size(), 1u) << style->warnings.join("; ").toStdString();
    EXPECT_EQ(style->warnings.size(), expectedWarnings) << style->warnings.join("; ").toStdString();
    return *style;
}

// ["+", ["+", ... 1]] nested deeper than an expression may be.
QByteArray deeplyNested()
{
    // Wraps the literal kMaxDepth times. With a kMaxDepth of 2 this gives ["+",["+",1]].
    QByteArray expression = "1";
    for (int i = 0; i < map::StyleExpression::kMaxDepth; ++i)
        expression = R"(["+",)" + expression + "]";
    return expression;
}

map::Feature road(const char* properties)
{
    // A line feature whose properties come from the JSON text, used both to match filters and to
    // evaluate properties.
    return maptest::feature(map::Feature::Kind::Line, properties);
}

} // namespace

TEST(StyleLayerTest, ReadsVectorAndRasterSources)
{
    struct Row {
        const char* name;
        QByteArray source;
        bool kept;
        int warnings;
    };
    // Only three row kinds drop the source: no address at all, a TileJSON url under a non-http
    // scheme, and an unknown encoding or the raster-dem type. A file url beside web tiles costs a
    // warning, but the tiles keep the source. Bounds whose west equals east, an unknown scheme, or
    // reversed zooms also only warn, and the source is kept.
    const Row rows[] = {
        {"vector tiles", R"({"type":"vector","tiles":["https://a.example/{z}/{x}/{y}.pbf"]})", true, 0},
        {"vector TileJSON", R"({"type":"vector","url":"https://a.example/tiles.json"})", true, 0},
        {"raster TileJSON", R"({"type":"raster","url":"https://a.example/tiles.json"})", true, 0},
        {"quadkey and bbox tokens", R"({"type":"raster","tiles":["https://a.example/{quadkey}.png","https://b.example/w?bbox={bbox-epsg-3857}&r={ratio}"]})", true, 0},
        {"a TileJSON of another scheme", R"({"type":"vector","url":"mapbox://mapbox.streets"})", false, 1},
        {"a local TileJSON beside web tiles", R"({"type":"vector","url":"file:///etc/passwd","tiles":["https://a.example/{z}/{x}/{y}"]})", true, 1},
        {"no addresses", R"({"type":"vector"})", false, 1},
        {"unreadable bounds", R"({"type":"vector","url":"https://a.example/t.json","bounds":[10,0,10,5]})", true, 1},
        {"unreadable scheme", R"({"type":"vector","url":"https://a.example/t.json","scheme":"wmts"})", true, 1},
        {"zooms the wrong way round", R"({"type":"vector","url":"https://a.example/t.json","minzoom":10,"maxzoom":4})", true, 1},
        {"another tile encoding", R"({"type":"vector","url":"https://a.example/t.json","encoding":"mlt"})", false, 1},
        {"raster-dem", R"({"type":"raster-dem","url":"https://a.example/t.json"})", false, 1},
    };
    for (const auto& row : rows) {
        // Each row is parsed as the only source "s" with no layers, so every warning comes from
        // that source.
        const auto style = Style::parse(withLayers("[]", R"({"s":)" + row.source + "}"));
        ASSERT_TRUE(style.has_value()) << row.name;
        EXPECT_EQ(style->sources.contains("s"), row.kept) << row.name;
        EXPECT_EQ(style->warnings.size(), row.warnings) << row.name << ": " << style->warnings.join("; ").toStdString();
    }

    const auto style = Style::parse(withLayers("[]"));
    ASSERT_TRUE(style.has_value());
    const map::StyleSource& streets = style->sources.at("streets");
    EXPECT_EQ(streets.type, map::StyleSource::Type::Vector);
    EXPECT_EQ(streets.tiles, QStringList{"https://tiles.example/{z}/{x}/{y}.pbf"});
    EXPECT_EQ(streets.minZoom, 2);
    EXPECT_EQ(streets.maxZoom, 14);
    EXPECT_EQ(streets.scheme, map::StyleSource::Scheme::Tms);
    ASSERT_TRUE(streets.bounds.has_value());
    // [-10,35,30,60] becomes the corners {35,-10} and {60,30}, with latitude first.
    EXPECT_EQ(*streets.bounds, (map::CoordinateBounds{{35, -10}, {60, 30}}));
    EXPECT_EQ(style->attributions(), QStringList{"© Example"});

    // Across the antimeridian the east edge lies beyond 180 degrees.
    const auto pacific = Style::parse(withLayers("[]", R"({"p":{"type":"vector","url":"https://a.example/t.json","bounds":[170,-10,-170,10]}})"));
    ASSERT_TRUE(pacific.has_value());
    // West 170 and east -170 give an east edge of -170 + 360 = 190. The box spans 20 degrees
    // across the antimeridian instead of 340 the other way.
    EXPECT_EQ(*pacific->sources.at("p").bounds, (map::CoordinateBounds{{-10, 170}, {10, 190}}));
}

TEST(StyleLayerTest, KeepsLayersOfEveryTypeOnTheirSources)
{
    struct Row {
        const char* name;
        QByteArray layer;
        bool kept;
    };
    // Each rejected layer leaves exactly one warning. A layer on a vector source needs a
    // source-layer, raster may not draw a vector source, and fill-extrusion is not kept at all.
    const Row rows[] = {
        {"fill on a vector source", R"({"id":"a","type":"fill","source":"streets","source-layer":"water"})", true},
        {"symbol on a vector source", R"({"id":"a","type":"symbol","source":"streets","source-layer":"places"})", true},
        {"circle on GeoJSON", R"({"id":"a","type":"circle","source":"points"})", true},
        {"symbol on GeoJSON", R"({"id":"a","type":"symbol","source":"points"})", true},
        {"a vector source without source-layer", R"({"id":"a","type":"line","source":"streets"})", false},
        {"raster on a vector source", R"({"id":"a","type":"raster","source":"streets"})", false},
        {"fill-extrusion", R"({"id":"a","type":"fill-extrusion","source":"streets","source-layer":"buildings"})", false},
    };
    for (const auto& row : rows) {
        const auto style = Style::parse(withLayers("[" + row.layer + "]"));
        ASSERT_TRUE(style.has_value()) << row.name;
        EXPECT_EQ(style->layers.size(), row.kept ? 1u : 0u) << row.name;
        EXPECT_EQ(style->warnings.size(), row.kept ? 0 : 1) << row.name << ": " << style->warnings.join("; ").toStdString();
    }
    const Style style = oneLayer(R"({"id":"water","type":"fill","source":"streets","source-layer":"water",
        "minzoom":4,"maxzoom":12,"layout":{"visibility":"none"},"filter":["==",["get","kind"],"lake"]})");
    const StyleLayer& layer = style.layers.front();
    EXPECT_EQ(layer.sourceLayer, "water");
    EXPECT_EQ(layer.minZoom, 4);
    EXPECT_EQ(layer.maxZoom, 12);
    // A layout visibility of "none" clears visible, and the layer is still kept.
    EXPECT_FALSE(layer.visible);
    // The filter reads the feature's "kind" property, so only "lake" matches.
    EXPECT_TRUE(layer.filter.matches(road(R"({"kind":"lake"})")));
    EXPECT_FALSE(layer.filter.matches(road(R"({"kind":"sea"})")));
}

TEST(StyleLayerTest, ReadsPaintAndLayoutPropertiesTyped)
{
    const map::Feature primary = road(R"({"class":"primary","name":"Nevsky","ref":5,"lanes":4,"rank":3})");
    // This feature has only a class, so every other property lookup falls back to a default.
    const map::Feature unnamed = road(R"({"class":"track"})");
    const map::GeoJsonFeatureAccess primaryAccess(primary);
    const map::GeoJsonFeatureAccess unnamedAccess(unnamed);

    const Style line = oneLayer(R"({"id":"l","type":"line","source":"streets","source-layer":"roads",
        "layout":{"line-cap":"round","line-join":"bevel"},
        "paint":{"line-dasharray":[2,1],
                 "line-color":{"property":"class","type":"categorical","stops":[["primary","#f00"],["secondary","#0f0"]],"default":"#00f"},
                 "line-width":{"property":"lanes","stops":[[0,0],[8,16]]},
                 "line-opacity":{"type":"interval","stops":[[5,0.5],[10,1]]},
                 "line-gap-width":{"property":"lanes","type":"identity"},
                 "line-offset":["step",["zoom"],0,14,2]}})");
    const map::StylePaint& paint = line.layers[0].paint;
    EXPECT_EQ(line.layers[0].layout.lineCap.constant(), map::LineCap::Round);
    EXPECT_EQ(line.layers[0].layout.lineJoin.constant(), map::LineJoin::Bevel);
    EXPECT_EQ(paint.lineDasharray.constant(), (QList<double>{2, 1}));
    // Categorical stops: "primary" maps to #f00. "track" has no stop and takes the function's own
    // default, #00f.
    EXPECT_EQ(paint.lineColor.evaluate(10, primaryAccess), QColor(255, 0, 0));
    EXPECT_EQ(paint.lineColor.evaluate(10, unnamedAccess), QColor(0, 0, 255));
    // Linear stops on lanes [[0,0],[8,16]]: four lanes lie halfway, giving a width of 8.
    EXPECT_DOUBLE_EQ(paint.lineWidth.evaluate(10, primaryAccess), 8);
    EXPECT_DOUBLE_EQ(paint.lineWidth.evaluate(10, unnamedAccess), 1); // the property's own default
    // Interval stops do not interpolate. Zoom 3 is below the first stop and takes its 0.5, zoom 7
    // holds 0.5 until the stop at 10, and zoom 12 takes 1.
    EXPECT_DOUBLE_EQ(paint.lineOpacity.at(3), 0.5);
    EXPECT_DOUBLE_EQ(paint.lineOpacity.at(7), 0.5);
    EXPECT_DOUBLE_EQ(paint.lineOpacity.at(12), 1);
    // An identity function returns the property itself, so four lanes give a gap width of 4.
    EXPECT_DOUBLE_EQ(paint.lineGapWidth.evaluate(10, primaryAccess), 4);
    // Step on zoom: at 15, which is past the stop at 14, the output is 2.
    EXPECT_DOUBLE_EQ(paint.lineOffset.at(15), 2);
    // A zoom-only function must not be marked as depending on the feature, while a property
    // function must be.
    EXPECT_TRUE(paint.lineOpacity.dependsOnZoom() && !paint.lineOpacity.dependsOnFeature());
    EXPECT_TRUE(paint.lineColor.dependsOnFeature());

    const Style symbol = oneLayer(R"json({"id":"s","type":"symbol","source":"streets","source-layer":"roads",
        "layout":{"text-field":"{name} ({ref})","text-font":["Noto Sans Bold"],"text-size":["interpolate",["linear"],["zoom"],10,10,16,14],
                  "text-anchor":"top","text-offset":[0,1.5],"text-transform":"uppercase","text-max-width":8,
                  "text-letter-spacing":0.1,"symbol-placement":"line","symbol-spacing":300,"symbol-sort-key":["get","rank"],
                  "text-allow-overlap":true,"icon-image":"{class}-icon"},
        "paint":{"text-color":"#333","text-halo-color":"rgba(255,255,255,0.8)","text-halo-width":1.5}})json");
    const map::StyleLayout& layout = symbol.layers[0].layout;
    // Each {token} is replaced by the property as text, so the number 5 becomes "5". Missing
    // properties become empty strings, which leaves " ()".
    EXPECT_EQ(layout.textField.evaluate(12, primaryAccess), "Nevsky (5)");
    EXPECT_EQ(layout.textField.evaluate(12, unnamedAccess), " ()");
    EXPECT_EQ(layout.textFont.constant(), QStringList{"Noto Sans Bold"});
    // Linear interpolation from 10 at zoom 10 to 14 at zoom 16: zoom 13 is halfway, giving 12.
    EXPECT_DOUBLE_EQ(layout.textSize.at(13), 12);
    EXPECT_EQ(layout.textAnchor.constant(), map::TextAnchor::Top);
    EXPECT_EQ(layout.textOffset.constant(), QPointF(0, 1.5));
    EXPECT_EQ(layout.textTransform.constant(), map::TextTransform::Uppercase);
    EXPECT_DOUBLE_EQ(layout.textMaxWidth.constant(), 8);
    EXPECT_DOUBLE_EQ(layout.textLetterSpacing.constant(), 0.1);
    EXPECT_EQ(layout.symbolPlacement.constant(), map::SymbolPlacement::Line);
    EXPECT_DOUBLE_EQ(layout.symbolSpacing.constant(), 300);
    ASSERT_TRUE(layout.symbolSortKey.has_value());
    EXPECT_DOUBLE_EQ(layout.symbolSortKey->evaluate(12, primaryAccess), 3);
    EXPECT_TRUE(layout.textAllowOverlap.constant());
    // An unset layout property keeps its default, here false.
    EXPECT_FALSE(layout.textIgnorePlacement.constant());
    EXPECT_EQ(layout.iconImage.evaluate(12, primaryAccess), "primary-icon");
    // An alpha of 0.8 becomes 0.8 × 255 = 204.
    EXPECT_EQ(symbol.layers[0].paint.textHaloColor.constant(), QColor(255, 255, 255, 204));
    EXPECT_DOUBLE_EQ(symbol.layers[0].paint.textHaloWidth.constant(), 1.5);

    // "format" and "coalesce" in text; a number reads as its text.
    const Style formatted = oneLayer(R"({"id":"s","type":"symbol","source":"points","layout":{
        "text-field":["format",["coalesce",["get","name:en"],["get","name"]],{"font-scale":0.8},"\n",{},["get","ref"],{}]}})");
    // coalesce skips the missing "name:en" and takes "name". The formatting options add no text,
    // and ref 5 is read as "5".
    EXPECT_EQ(formatted.layers[0].layout.textField.evaluate(12, primaryAccess), "Nevsky\n5");

    const Style circle = oneLayer(R"({"id":"c","type":"circle","source":"points","paint":{"circle-radius":["get","lanes"],
        "circle-color":"#0a0","circle-stroke-width":2,"circle-stroke-color":"#fff","circle-opacity":0.5}})");
    EXPECT_DOUBLE_EQ(circle.layers[0].paint.circleRadius.evaluate(0, primaryAccess), 4);
    // With no lanes, the radius falls back to the circle-radius default of 5.
    EXPECT_DOUBLE_EQ(circle.layers[0].paint.circleRadius.evaluate(0, unnamedAccess), 5);
    EXPECT_EQ(circle.layers[0].paint.circleColor.constant(), QColor(0, 0xaa, 0));
    EXPECT_DOUBLE_EQ(circle.layers[0].paint.circleStrokeWidth.constant(), 2);
}

TEST(StyleLayerTest, LeavesOutWhatItCannotReadWithOneWarningEach)
{
    struct Row {
        const char* name;
        QByteArray layer;
        const char* warning; // a part of the one warning
    };
    // Each row keeps its layer and must yield exactly one warning containing the given fragment.
    // Where the fragment quotes "a", the warning names the layer id.
    const Row rows[] = {
        {"an unknown layout property", R"({"id":"a","type":"symbol","source":"points","layout":{"text-justify":"left"}})", "layout property \"text-justify\" ignored: \"a\""},
        {"a property of another layer type", R"({"id":"a","type":"line","source":"points","paint":{"fill-color":"#fff"}})", "paint property \"fill-color\" ignored"},
        {"an unreadable enumeration", R"({"id":"a","type":"line","source":"points","layout":{"line-cap":"pointy"}})", "unreadable value \"pointy\""},
        {"an unsupported operator", R"({"id":"a","type":"line","source":"points","paint":{"line-width":["distance",{}]}})", "\"distance\" (property left at its default): \"a\" line-width"},
        {"a zoom-and-property function", R"({"id":"a","type":"line","source":"points","paint":{"line-width":{"property":"x","stops":[[{"zoom":1,"value":1},2]]}}})", "zoom-and-property"},
        {"a feature where it may not be", R"({"id":"a","type":"background","paint":{"background-color":["get","c"]}})", "depends on the feature"},
        {"a colour space", R"({"id":"a","type":"background","paint":{"background-color":{"colorSpace":"hcl","stops":[[0,"#000"],[10,"#fff"]]}}})", "colour space"},
        {"an unreadable visibility", R"({"id":"a","type":"background","layout":{"visibility":"hidden"}})", "visibility"},
        {"nesting too deep", R"({"id":"a","type":"background","paint":{"background-opacity":)" + deeplyNested() + "}}",
         "nested deeper than"},
        {"a huge array", R"({"id":"a","type":"line","source":"points","paint":{"line-dasharray":["literal",[)"
                             + QByteArray(2 * 5000, ',').replace(",,", "1,") + R"(1]]}})", "more than 4096 items"},
        {"an unreadable colour", R"json({"id":"a","type":"background","paint":{"background-color":"rgb(1,2)"}})json", "unreadable colour"},
    };
    for (const auto& row : rows) {
        const auto style = Style::parse(withLayers("[" + row.layer + "]"));
        ASSERT_TRUE(style.has_value()) << row.name;
        EXPECT_EQ(style->layers.size(), 1u) << row.name;
        ASSERT_EQ(style->warnings.size(), 1) << row.name << ": " << style->warnings.join("; ").toStdString();
        EXPECT_TRUE(style->warnings.front().contains(QLatin1String(row.warning)))
            << row.name << ": " << style->warnings.front().toStdString();
    }
    // The property keeps its default; a transition or fill-antialias changes nothing drawn and
    // is left aside silently.
    const Style quiet = oneLayer(R"({"id":"a","type":"fill","source":"points","paint":{"fill-antialias":false,
        "fill-color-transition":{"duration":300},"fill-opacity":["distance",{}]}})", 1);
    // The only warning comes from the unsupported operator, and fill-opacity stays at its default
    // of 1.
    EXPECT_DOUBLE_EQ(quiet.layers[0].paint.fillOpacity.at(0), 1);
}

TEST(StyleLayerTest, WarningsNameAProblemOnceAndAreCapped)
{
    QByteArray same = "[";
    QByteArray distinct = "[";
    for (int i = 0; i < 300; ++i) {
        const QByteArray comma = i ? "," : "";
        // All 300 layers share the same ignored property, so they collapse into one warning that
        // lists the first three ids and counts the other 297.
        same += comma + R"({"id":"l)" + QByteArray::number(i) + R"(","type":"background","paint":{"background-pattern":"x"}})";
        // Each layer has a different property name over 200 characters long, so each makes a
        // warning of its own. These fill the cap, and every warning must also stay under 160
        // characters.
        distinct += comma + R"({"id":"l)" + QByteArray::number(i) + R"(","type":"background","paint":{"x-)"
                  + QByteArray::number(i) + QByteArray(200, 'y') + R"(":1}})";
    }
    const auto once = Style::parse(withLayers(same + "]"));
    ASSERT_TRUE(once.has_value());
    EXPECT_EQ(once->layers.size(), 300u);
    EXPECT_EQ(once->warnings, QStringList{R"(paint property "background-pattern" ignored: "l0", "l1", "l2" and 297 more)"});

    const auto capped = Style::parse(withLayers(distinct + "]"));
    ASSERT_TRUE(capped.has_value());
    // After kMaxWarnings entries, one more line counts the rest: 300 - kMaxWarnings problems.
    ASSERT_EQ(capped->warnings.size(), Style::kMaxWarnings + 1);
    EXPECT_EQ(capped->warnings.back(), QStringLiteral("and %1 more problems").arg(300 - Style::kMaxWarnings));
    for (const QString& warning : capped->warnings)
        EXPECT_LT(warning.size(), 160) << warning.toStdString();
}

TEST(StyleLayerTest, FontNamesHintAtWeightAndSlant)
{
    struct Row {
        QStringList fonts;
        map::TextFontHint expected;
    };
    // A list led by Regular stays Normal even though a later name says Bold. Underscores separate
    // words like spaces, and "Semi Bold" reads like Semibold. Oblique counts as slant, Condensed
    // changes nothing, and an empty list gives Normal upright.
    const Row rows[] = {
        {{"Noto Sans Regular", "Arial Unicode MS Bold"}, {QFont::Normal, false}},
        {{"Noto Sans Bold"}, {QFont::Bold, false}},
        {{"noto_sans_bold"}, {QFont::Bold, false}},
        {{"Open Sans Semibold Italic"}, {QFont::DemiBold, true}},
        {{"Roboto Semi Bold"}, {QFont::DemiBold, false}},
        {{"Metropolis Extra Light Oblique"}, {QFont::ExtraLight, true}},
        {{"Roboto Condensed Italic"}, {QFont::Normal, true}},
        {{"Klokantech Noto Sans Black"}, {QFont::Black, false}},
        {{}, {QFont::Normal, false}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(map::TextFontHint::of(row.fonts), row.expected) << row.fonts.join(", ").toStdString();
}
