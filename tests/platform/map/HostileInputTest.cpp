// Geometry that is huge or sits at the edges of the number range: the style reads it, and every
// tile is drawn in bounded time with the background still in place.
#include "MapTestSupport.h"
#include "MessageCapture.h"

#include "map/Mercator.h"
#include "map/Style.h"
#include "map/TileRenderer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using map::LatLng;
using map::TileId;
using namespace std::chrono_literals;

namespace {

// A track of `count` points winding eastwards from Ireland to the Urals; halfway it passes
// (47.648, 25).
QByteArray track(int count)
{
    // Each point is written with five decimals, so reserving about 24 bytes per point keeps a
    // million-point build from reallocating again and again.
    QByteArray data = R"({"type":"LineString","coordinates":[)";
    data.reserve(qsizetype(count) * 24);
    for (int i = 0; i < count; ++i) {
        // along runs from 0 to just under 1. Longitude moves from -10 towards 60, while latitude
        // swings 8 degrees either side of 52 through about three sine periods.
        const double along = double(i) / count;
        data += i ? "," : "";
        data += '[' + QByteArray::number(-10 + 70 * along, 'f', 5) + ','
              + QByteArray::number(52 + 8 * std::sin(along * 20), 'f', 5) + ']';
    }
    return data + "]}";
}

QByteArray styleOver(const QByteArray& geojson)
{
    // Puts the GeoJSON into source g, with a background layer, a fill layer and a line layer over
    // it, so each row is drawn both as an area and as a stroke.
    return R"({"version":8,"sources":{"g":{"type":"geojson","data":)" + geojson + R"(}},
        "layers":[{"id":"bg","type":"background","paint":{"background-color":"#a9cbd9"}},
                  {"id":"fill","type":"fill","source":"g","paint":{"fill-color":"#f1eee6"}},
                  {"id":"line","type":"line","source":"g","paint":{"line-color":"#d02020","line-width":3}}]})";
}

TileId tileAt(const LatLng& coordinate, int level)
{
    // Scales the unit-square position by 2^level and truncates to tile indices. For example, at
    // level 1 a unit point of (0.5, 0.5) becomes (1, 1), so the tile is {1, 1, 1}.
    const QPointF unit = map::mercator::toUnit(coordinate) * double(1 << level);
    return {level, int(unit.x()), int(unit.y())};
}

TEST(HostileInputTest, HugeAndExtremeGeometryIsDrawnInBoundedTime)
{
    struct Row {
        const char* name;
        QByteArray geojson;
    };
    const Row rows[] = {
        {"a million-point line", track(1'000'000)},
        {"longitudes far beyond the antimeridian", R"({"type":"LineString","coordinates":[[-1e300,59.9],[1e300,59.95]]})"},
        {"latitudes beyond the poles", R"({"type":"Polygon","coordinates":[[[29,1e300],[31,1e300],[31,-1e300],[29,-1e300],[29,1e300]]]})"},
        {"the smallest and largest doubles",
         R"({"type":"MultiLineString","coordinates":[[[5e-324,-5e-324],[1.7976931348623157e308,-1.7976931348623157e308]]]})"},
        {"a ring folded onto one point", R"({"type":"Polygon","coordinates":[[[30.3,59.9],[30.3,59.9],[30.3,59.9],[30.3,59.9]]]})"},
    };
    for (const Row& row : rows) {
        const auto style = map::Style::parse(styleOver(row.geojson));
        ASSERT_TRUE(style.has_value()) << row.name << ": " << style.error().localizedDescription().toStdString();
        // A layer dropped with a warning would leave less to draw, so all three must survive; on
        // failure the warnings are printed.
        ASSERT_EQ(style->layers.size(), 3u) << row.name << ": " << style->warnings.join("; ").toStdString();
        const map::TileRenderer renderer(std::make_shared<const map::Style>(*style), 256);
        // Tiles run from the whole world down to level 22 near St Petersburg, where most rows'
        // geometry sits. One tile at level 13 covers the track's midpoint, and one at level 12
        // lies far away at (-40, -120).
        for (const TileId& tile : {TileId{0, 0, 0}, tileAt({59.93, 30.3}, 6), tileAt({59.93, 30.3}, 13),
                                   tileAt({59.93, 30.3}, 22), tileAt({47.648, 25}, 13), tileAt({-40, -120}, 12)}) {
            QElapsedTimer clock;
            clock.start();
            const QImage image = renderer.render(tile);
            EXPECT_LT(clock.elapsed(), 3000) << row.name << " at level " << tile.z;
            ASSERT_FALSE(image.isNull()) << row.name;
            // Far from St Petersburg the background shows through.
            if (tile.z == 12) {
                const QColor corner = image.pixelColor(2, 2);
                EXPECT_TRUE(maptest::near(corner, maptest::kSea)) << row.name << ": " << maptest::describe(corner);
            }
        }
    }
}

// Paint that differs for every feature: one path per look, found by hash, in bounded time.
TEST(HostileInputTest, PaintThatDiffersForEveryFeatureIsDrawnInBoundedTime)
{
    // Builds 20,000 features, each a two-point MultiPoint at its own longitude whose property w is
    // its index. Circle radius and colour are both computed from w, so every feature's paint
    // differs.
    QByteArray data = R"({"type":"FeatureCollection","features":[)";
    constexpr int kFeatures = 20'000;
    for (int i = 0; i < kFeatures; ++i) {
        const double longitude = -170 + 340.0 * i / kFeatures;
        data += (i ? "," : "") + QByteArray(R"({"type":"Feature","properties":{"w":)") + QByteArray::number(i) + R"(},)"
              + R"("geometry":{"type":"MultiPoint","coordinates":[[)" + QByteArray::number(longitude, 'f', 6) + ",10],["
              + QByteArray::number(longitude, 'f', 6) + ",-10]]}}";
    }
    data += "]}";
    const auto style = map::Style::parse(R"({"version":8,"sources":{"g":{"type":"geojson","data":)" + data + R"(}},
        "layers":[{"id":"c","type":"circle","source":"g","paint":{"circle-radius":["+",1,["/",["get","w"],1000]],
                   "circle-color":["interpolate",["linear"],["get","w"],0,"#ff0000",20000,"#0000ff"]}}]})");
    ASSERT_TRUE(style.has_value());
    ASSERT_EQ(style->layers.size(), 1u) << style->warnings.join("; ").toStdString();
    const map::TileRenderer renderer(std::make_shared<const map::Style>(*style), 512);
    QElapsedTimer clock;
    clock.start();
    // Times renderer.prepare alone on the world tile at 512 pixels. More than 10,000 items means
    // features with differing paint were not merged into a few looks.
    const auto drawing = renderer.prepare({0, 0, 0});
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_GT(drawing.items.size(), 10'000u);
}

TEST(HostileInputTest, AStylesWarningsTakeOneShortLineOfTheLog)
{
    // Builds 500 layers with types kind0 to kind499, each with an unknown paint property, so
    // parsing succeeds yet gathers many warnings.
    QByteArray layers;
    for (int i = 0; i < 500; ++i)
        layers += (i ? "," : "") + QByteArray(R"({"id":"l)") + QByteArray::number(i) + R"(","type":"kind)" + QByteArray::number(i)
                + R"(","paint":{"unknown-)" + QByteArray::number(i) + R"(":1}})";
    // MessageCapture collects the log lines written while it is in scope. All the style's warnings
    // must fold into a single line under 4000 characters, which refers to the rest with the text
    // 'more)'.
    testsupport::MessageCapture log;
    const auto style = map::Style::parse(R"({"version":8,"sources":{},"layers":[)" + layers + "]}");
    ASSERT_TRUE(style.has_value());
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_LT(lines.first().size(), 4000);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("more)"))) << lines.first().toStdString();
}

} // namespace
