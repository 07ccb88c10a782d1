#include "map/Errors.h"
#include "map/Style.h"
#include "map/StyleLoader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using map::ErrorCode;
using map::Style;
using map::StyleLayer;

namespace {

QByteArray withLayers(const QByteArray& layers, const QByteArray& sources = "{}")
{
    return R"({"version":8,"sources":)" + sources + R"(,"layers":)" + layers + "}";
}

const QByteArray kLandSource =
    R"({"land":{"type":"geojson","data":{"type":"Feature","properties":{"kind":"park","rank":2},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,0]]]}}}})";

QByteArray deeplyNested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

TEST(StyleTest, ReadsGoodDocumentsAndRefusesBadOnes)
{
    struct Row {
        const char* name;
        QByteArray document;
        std::optional<ErrorCode> error;
        int layers;
        int warnings;
    };
    const Row rows[] = {
        {"background only", withLayers(R"([{"id":"bg","type":"background","paint":{"background-color":"#123"}}])"), {}, 1, 0},
        {"fill and line over geojson",
         withLayers(R"([{"id":"f","type":"fill","source":"land"},{"id":"l","type":"line","source":"land"}])", kLandSource), {}, 2, 0},
        {"raster source",
         withLayers(R"([{"id":"r","type":"raster","source":"osm","paint":{"raster-opacity":0.5}}])",
                    R"({"osm":{"type":"raster","tiles":["https://tiles.example/{z}/{x}/{y}.png"],"tileSize":256,"attribution":"(c) Example"}})"),
         {}, 1, 0},
        {"unknown layer type skipped", withLayers(R"([{"id":"s","type":"hillshade","source":"land"},{"id":"bg","type":"background"}])", kLandSource), {}, 1, 1},
        {"unknown source type skipped", withLayers("[]", R"({"v":{"type":"raster-dem","url":"https://dem.example/tiles.json"}})"), {}, 0, 1},
        {"layer with missing source skipped", withLayers(R"([{"id":"f","type":"fill","source":"nowhere"}])"), {}, 0, 1},
        {"fill on a raster source skipped",
         withLayers(R"([{"id":"f","type":"fill","source":"osm"}])", R"({"osm":{"type":"raster","tiles":["https://a.example/{z}/{x}/{y}"]}})"), {}, 0, 1},
        {"unsupported filter skipped", withLayers(R"([{"id":"f","type":"fill","source":"land","filter":["within",{"type":"Polygon","coordinates":[]}]}])", kLandSource), {}, 0, 1},
        {"unknown paint property warned", withLayers(R"([{"id":"l","type":"line","source":"land","paint":{"line-blur":2}}])", kLandSource), {}, 1, 1},
        {"unreadable colour warned", withLayers(R"([{"id":"bg","type":"background","paint":{"background-color":"nocolour"}}])"), {}, 1, 1},
        {"data-driven function warned", withLayers(R"([{"id":"bg","type":"background","paint":{"background-opacity":{"property":"x","stops":[[0,1]]}}}])"), {}, 1, 1},
        {"unknown top-level keys warned", R"({"version":8,"sprite":"x","glyphs":"y","sources":{},"layers":[]})", {}, 0, 2},
        {"bad inline geojson skips the source", withLayers("[]", R"({"g":{"type":"geojson","data":{"type":"Polygon","coordinates":"x"}}})"), {}, 0, 1},
        {"raster without tiles skipped", withLayers("[]", R"({"osm":{"type":"raster","url":"mapbox://x"}})"), {}, 0, 1},
        {"raster tiles read from local files", withLayers(R"([{"id":"r","type":"raster","source":"t"}])", R"({"t":{"type":"raster","tiles":["file:///etc/{z}/{x}/{y}.png"]}})"), {}, 0, 2},
        {"raster tiles without a scheme", withLayers(R"([{"id":"r","type":"raster","source":"t"}])", R"({"t":{"type":"raster","tiles":["tiles/{z}/{x}/{y}.png"]}})"), {}, 0, 2},
        {"raster tiles without a host", withLayers(R"([{"id":"r","type":"raster","source":"t"}])", R"({"t":{"type":"raster","tiles":["http:///{z}/{x}/{y}.png"]}})"), {}, 0, 2},
        {"raster tiles from a data address", withLayers(R"([{"id":"r","type":"raster","source":"t"}])", R"({"t":{"type":"raster","tiles":["data:image/png;base64,AAAA"]}})"), {}, 0, 2},
        {"only the web tile addresses kept", withLayers(R"([{"id":"r","type":"raster","source":"t"}])", R"({"t":{"type":"raster","tiles":["ftp://a.example/{z}/{x}/{y}.png","https://b.example/{z}/{x}/{y}.png"]}})"), {}, 1, 1},
        {"not JSON", "{\"version\":8,", ErrorCode::StyleUnreadable, 0, 0},
        {"empty", "", ErrorCode::StyleUnreadable, 0, 0},
        {"an array", "[]", ErrorCode::StyleUnreadable, 0, 0},
        {"version 7", R"({"version":7,"sources":{},"layers":[]})", ErrorCode::StyleUnreadable, 0, 0},
        {"version as text", R"({"version":"8","sources":{},"layers":[]})", ErrorCode::StyleUnreadable, 0, 0},
        {"layers not a list", R"({"version":8,"sources":{},"layers":{}})", ErrorCode::StyleUnreadable, 0, 0},
        {"sources not an object", R"({"version":8,"sources":[],"layers":[]})", ErrorCode::StyleUnreadable, 0, 0},
        {"hostile nesting", R"({"version":8,"layers":[],"x":)" + deeplyNested(100000) + "}", ErrorCode::StyleTooLarge, 0, 0},
        {"huge", QByteArray(Style::kMaxBytes + 1, ' '), ErrorCode::StyleTooLarge, 0, 0},
    };
    for (const auto& row : rows) {
        const auto style = Style::parse(row.document);
        if (row.error) {
            ASSERT_FALSE(style.has_value()) << row.name;
            EXPECT_TRUE(style.error().is(map::kErrorDomain, int(*row.error))) << row.name << ": " << style.error().code();
            EXPECT_FALSE(style.error().localizedDescription().isEmpty()) << row.name;
            continue;
        }
        ASSERT_TRUE(style.has_value()) << row.name << ": " << style.error().localizedDescription().toStdString();
        EXPECT_EQ(int(style->layers.size()), row.layers) << row.name;
        EXPECT_EQ(style->warnings.size(), row.warnings) << row.name << ": " << style->warnings.join("; ").toStdString();
    }
}

TEST(StyleTest, TooManyLayersAreCutWithOneWarning)
{
    QByteArray layers = "[";
    for (int i = 0; i < Style::kMaxLayers + 50; ++i)
        layers += (i ? "," : "") + QByteArray(R"({"id":"bg","type":"background"})");
    const auto style = Style::parse(withLayers(layers + "]"));
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(int(style->layers.size()), Style::kMaxLayers);
    EXPECT_EQ(style->warnings.size(), 1);
}

TEST(StyleTest, PaintValuesFollowTheZoom)
{
    struct Row {
        const char* name;
        QByteArray width;
        double zoom;
        double expected;
    };
    const Row rows[] = {
        {"constant", "3", 10, 3},
        {"stops below the first", R"({"stops":[[5,1],[10,6]]})", 2, 1},
        {"stops linear middle", R"({"stops":[[5,1],[10,6]]})", 7, 3},
        {"stops above the last", R"({"stops":[[5,1],[10,6]]})", 12, 6},
        {"stops exponential", R"({"base":2,"stops":[[0,0],[2,3]]})", 1, 1},
        {"interpolate linear", R"(["interpolate",["linear"],["zoom"],0,0,10,20])", 2.5, 5},
        {"interpolate exponential", R"(["interpolate",["exponential",2],["zoom"],0,0,2,3])", 1, 1},
        {"interpolate three stops", R"(["interpolate",["linear"],["zoom"],0,0,10,10,20,30])", 15, 20},
    };
    for (const auto& row : rows) {
        const auto style = Style::parse(withLayers(R"([{"id":"l","type":"line","source":"land","paint":{"line-width":)" + row.width + "}}]", kLandSource));
        ASSERT_TRUE(style.has_value()) << row.name;
        ASSERT_EQ(style->layers.size(), 1u) << row.name;
        EXPECT_TRUE(style->warnings.isEmpty()) << row.name << ": " << style->warnings.join("; ").toStdString();
        EXPECT_NEAR(style->layers[0].paint.lineWidth.at(row.zoom), row.expected, 1e-9) << row.name;
    }
}

TEST(StyleTest, ReadsCssColours)
{
    struct Row {
        const char* text;
        QColor expected;
    };
    const Row rows[] = {
        {"#f00", QColor(255, 0, 0)},
        {"#ff000080", QColor(255, 0, 0, 128)},
        {"#1234", QColor(0x11, 0x22, 0x33, 0x44)},
        {"#a9cbd9", QColor(0xa9, 0xcb, 0xd9)},
        {"rgb(10, 20, 30)", QColor(10, 20, 30)},
        {"rgba(10,20,30,0.5)", QColor(10, 20, 30, 128)},
        {"hsl(120, 100%, 50%)", QColor(0, 255, 0)},
        {"hsla(0, 100%, 50%, 1)", QColor(255, 0, 0)},
        {"steelblue", QColor(70, 130, 180)},
        {"transparent", QColor(0, 0, 0, 0)},
    };
    for (const auto& row : rows) {
        const auto style = Style::parse(withLayers(R"([{"id":"bg","type":"background","paint":{"background-color":")"
                                                   + QByteArray(row.text) + R"("}}])"));
        ASSERT_TRUE(style.has_value()) << row.text;
        EXPECT_TRUE(style->warnings.isEmpty()) << row.text;
        const QColor colour = style->layers[0].paint.backgroundColor.at(0);
        EXPECT_EQ(colour.rgba(), row.expected.rgba()) << row.text << " gave " << colour.name(QColor::HexArgb).toStdString();
    }
}

TEST(StyleTest, FiltersSelectFeatures)
{
    map::Feature park;
    park.kind = map::Feature::Kind::Polygon;
    park.properties = QJsonObject{{"kind", "park"}, {"rank", 2}};
    struct Row {
        const char* filter;
        bool matches;
    };
    const Row rows[] = {
        {R"(["==","kind","park"])", true},    {R"(["==","kind","wood"])", false},
        {R"(["!=","kind","wood"])", true},    {R"(["!=","missing","x"])", true},
        {R"(["==","rank",2])", true},         {R"(["==","rank","2"])", false},
        {R"(["in","kind","wood","park"])", true}, {R"(["!in","kind","wood","park"])", false},
        {R"(["has","rank"])", true},          {R"(["!has","rank"])", false},
        {R"(["==","$type","Polygon"])", true}, {R"(["all",["has","kind"],["==","rank",3]])", false},
        {R"(["any",["has","x"],["==","rank",2]])", true}, {R"(["all"])", true},
        {R"(["==",["get","a"],1])", false},   {R"(["<","rank",3])", true},
    };
    for (const auto& row : rows) {
        const auto filter = map::StyleFilter::parse(QJsonDocument::fromJson(row.filter).array());
        ASSERT_TRUE(filter.has_value()) << row.filter;
        EXPECT_EQ(filter->matches(park), row.matches) << row.filter;
    }
    for (const char* unsupported : {R"(["within",{}])", R"(["has"])", R"([])", R"("x")"})
        EXPECT_FALSE(map::StyleFilter::parse(QJsonDocument::fromJson(unsupported).array()).has_value()) << unsupported;
    QByteArray deep = R"(["==","a",1])";
    for (int i = 0; i < map::StyleFilter::kMaxDepth; ++i)
        deep = R"(["all",)" + deep + "]";
    EXPECT_FALSE(map::StyleFilter::parse(QJsonDocument::fromJson(deep).array()).has_value());
}

TEST(StyleTest, LoadsTheBuiltinStyleWithItsData)
{
    const auto style = map::loadStyle(map::kBuiltinStyleAddress);
    ASSERT_TRUE(style.has_value()) << style.error().localizedDescription().toStdString();
    EXPECT_TRUE(style->warnings.isEmpty()) << style->warnings.join("; ").toStdString();
    EXPECT_EQ(style->attributions(), QStringList{"Natural Earth"});
    for (const auto& [id, source] : style->sources)
        EXPECT_TRUE(source.features && !source.features->features.empty()) << id.toStdString();
}

TEST(StyleTest, LoadsStyleFilesAndTheirLocalData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("area.geojson", R"({"type":"LineString","coordinates":[[0,0],[1,1]]})");
    write("style.json", withLayers(R"([{"id":"l","type":"line","source":"a"}])", R"({"a":{"type":"geojson","data":"area.geojson"}})"));
    write("broken.json", "{");

    const auto style = map::loadStyle(dir.filePath("style.json"));
    ASSERT_TRUE(style.has_value());
    ASSERT_TRUE(style->sources.at("a").features);
    EXPECT_EQ(style->sources.at("a").features->features.size(), 1u);

    const auto viaUrl = map::loadStyle(QUrl::fromLocalFile(dir.filePath("style.json")).toString());
    EXPECT_TRUE(viaUrl.has_value());
    EXPECT_EQ(map::loadStyle(dir.filePath("broken.json")).error().code(), int(ErrorCode::StyleUnreadable));
    EXPECT_EQ(map::loadStyle(dir.filePath("missing.json")).error().code(), int(ErrorCode::FileUnreadable));
    EXPECT_EQ(map::loadStyle("https://styles.example/style.json").error().code(), int(ErrorCode::UnsupportedAddress));
    EXPECT_FALSE(map::isLocalStyleAddress("https://styles.example/style.json"));
    EXPECT_TRUE(map::isLocalStyleAddress(map::kBuiltinStyleAddress));

    // A style that came from elsewhere may not make the map read local files.
    auto remote = Style::parse(withLayers("[]", R"({"a":{"type":"geojson","data":")" + dir.filePath("area.geojson").toUtf8() + R"("}})"));
    ASSERT_TRUE(remote.has_value());
    map::loadSourceData(*remote, map::DataAccess::BuiltinOnly);
    EXPECT_FALSE(remote->sources.at("a").features);
    EXPECT_EQ(remote->warnings.size(), 1);
}

TEST(StyleTest, StyleAddressesThatCannotNameAStyleAreToldApart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("style.json"));
    QFile(file).open(QIODevice::WriteOnly);
    const struct {
        QString address;
        std::optional<ErrorCode> error;
    } rows[] = {
        {map::kBuiltinStyleAddress, std::nullopt},
        {QStringLiteral("https://styles.example/style.json"), std::nullopt},
        {QStringLiteral("http://127.0.0.1:8080/map/style.json"), std::nullopt},
        {file, std::nullopt},
        {QUrl::fromLocalFile(file).toString(), std::nullopt},
        {dir.filePath(QStringLiteral("missing.json")), ErrorCode::FileUnreadable},
        {dir.path(), ErrorCode::FileUnreadable},
        {QStringLiteral("ftp://styles.example/style.json"), ErrorCode::UnsupportedAddress},
        {QStringLiteral("qrc:/map/styles/basemap.json"), ErrorCode::UnsupportedAddress},
        {QStringLiteral("https:///style.json"), ErrorCode::UnsupportedAddress},
        {QString(), ErrorCode::UnsupportedAddress},
    };
    for (const auto& row : rows) {
        const auto checked = map::checkStyleAddress(row.address);
        EXPECT_EQ(checked.has_value(), !row.error) << row.address.toStdString();
        if (!checked && row.error) {
            EXPECT_EQ(checked.error().code(), int(*row.error)) << row.address.toStdString();
        }
    }
}
