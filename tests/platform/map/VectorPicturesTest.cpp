// Pictures of a real city: the Bangkok tiles of the public Mapbox Vector Tile fixture suite (npm
// @mapbox/mvt-fixtures, zoom 12, in the Mapbox Streets v7 schema) served by the loopback server
// and drawn with the public VersaTiles "colorful" street style at map zooms 12, 14 and 16 (the
// last two overzoomed), labels included. The style reads the OpenStreetMap "shortbread" schema,
// so its layers are pointed at the fixture's layers of the same meaning and its "kind" reads
// the fixture's "class" (or "type"). Written under the build folder; a few pixels are checked.
#include "MapTestSupport.h"
#include "LoopbackServer.h"
#include "TestSupport.h"

#include "map/MapRenderer.h"
#include "map/TileRenderer.h"
#include "map/Mercator.h"
#include "map/VectorTileSource.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using map::LatLng;
using map::Transform;
using Reply = testsupport::LoopbackServer::Reply;
using namespace std::chrono_literals;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The VersaTiles style read over Mapbox Streets v7 tiles served at `tiles`.
QByteArray adaptedStyle(const QByteArray& document, const QString& tiles)
{
    const std::map<QString, QString> layers{
        {"water_polygons", "water"}, {"water_lines", "waterway"}, {"streets", "road"}, {"buildings", "building"},
        {"place_labels", "place_label"}, {"street_labels", "road_label"}, {"land", "landuse"}, {"sites", "landuse"},
        {"boundaries", "admin"}, {"water_polygons_labels", "water_label"}};
    QJsonObject style = QJsonDocument::fromJson(document).object();
    QJsonObject source{{"type", "vector"}, {"tiles", QJsonArray{tiles}}, {"minzoom", 12}, {"maxzoom", 12}};
    style["sources"] = QJsonObject{{style["sources"].toObject().keys().front(), source}};
    QJsonArray adapted;
    for (const auto& value : style["layers"].toArray()) {
        QJsonObject layer = value.toObject();
        if (layer.contains("source-layer")) {
            const auto renamed = layers.find(layer["source-layer"].toString());
            layer["source-layer"] = renamed == layers.end() ? QStringLiteral("unused") : renamed->second;
        }
        adapted.append(layer);
    }
    style["layers"] = adapted;
    QByteArray text = QJsonDocument(style).toJson(QJsonDocument::Compact);
    // Streets v7 names kinds by "class" (roads, land use, water ways) or "type" (places); water
    // has neither.
    text.replace(R"(["get","kind"])",
                 R"(["match",["coalesce",["get","class"],["get","type"],"water"],"street","residential","street_limited","residential","wood","forest","main","primary","major_rail","rail",["coalesce",["get","class"],["get","type"],"water"]])");
    // Names in Latin letters where the tiles have them (the test machine may lack Thai fonts).
    text.replace(R"(["get","name"])", R"(["coalesce",["get","name_en"],["get","name"]])");
    return text;
}

int countNear(const QImage& image, QColor colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += maptest::near(image.pixelColor(x, y), colour, tolerance);
    }
    return count;
}

} // namespace

TEST(VectorPicturesTest, BangkokAtZooms12To16WithTheVersaTilesStyle)
{
    const QString fixtures = QStringLiteral(YM_MVT_FIXTURES_DIR);
    const QString stylePath = QStringLiteral(YM_VERSATILES_STYLE);
    if (fixtures.isEmpty() || stylePath.isEmpty())
        GTEST_SKIP() << "the npm fixtures are not installed (see scripts/fixtures.sh)";
    const QDir bangkok(fixtures + QStringLiteral("/real-world/bangkok"));
    testsupport::LoopbackServer server([&](const testsupport::LoopbackServer::Request& request) {
        // "/tiles/12/3190/1890.pbf" -> "12-3190-1890.mvt"
        const QStringList parts = request.path().split(QLatin1Char('/'));
        if (parts.size() == 5 && parts[1] == QLatin1String("tiles")) {
            const QString name = parts[2] + '-' + parts[3] + '-' + QString(parts[4]).remove(QStringLiteral(".pbf")) + ".mvt";
            if (bangkok.exists(name))
                return Reply{.body = readFile(bangkok.filePath(name))};
        }
        return Reply{.status = 404};
    });
    const auto parsed = map::Style::parse(
        adaptedStyle(readFile(stylePath), server.url(QStringLiteral("/")).toString() + "tiles/{z}/{x}/{y}.pbf"));
    ASSERT_TRUE(parsed.has_value());
    auto style = std::make_shared<const map::Style>(*parsed);
    QNetworkAccessManager network;
    auto source = std::make_shared<map::VectorTileSource>(network, style->sources.begin()->second);
    map::MapRenderer renderer(style);
    renderer.setVectorSources({{style->sources.begin()->first, source}});

    // The middle of the fixture's tiles (x 3188-3195, y 1888-1892 at level 12).
    const LatLng middle = map::mercator::fromUnit({3192.0 / 4096, 1890.5 / 4096});
    const QColor water(191, 217, 242);
    const QColor land(248, 244, 240);
    for (const int zoom : {12, 14, 16}) {
        SCOPED_TRACE(zoom);
        const Transform view({768, 768}, {.center = middle, .zoom = double(zoom)});
        QImage image(768, 768, QImage::Format_ARGB32_Premultiplied);
        for (int round = 0; round < 6; ++round) {
            image.fill(Qt::magenta);
            {
                QPainter painter(&image);
                renderer.compose(painter, view);
            }
            testsupport::waitUntil([&] { return source->pendingCount() == 0; }, 10s);
            renderer.waitForIdle(30s);
        }
        ASSERT_TRUE(image.save(QDir(testsupport::outputDir()).filePath(QStringLiteral("vector-bangkok-z%1.png").arg(zoom))));
        const int pixels = image.width() * image.height();
        EXPECT_EQ(countNear(image, Qt::magenta, 2), 0) << "every tile is drawn";
        EXPECT_GT(countNear(image, land, 3), pixels / 20) << "the style's land shows";
        if (zoom == 12) {
            EXPECT_GT(countNear(image, water, 3), pixels / 100) << "the river and the canals show";
        }
        // Place names at zoom 12: dark grey text, as the style's labels are; street names along
        // their streets at every zoom (asked of the label placer).
        if (zoom == 12) {
            int dark = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 90;
            }
            EXPECT_GT(dark, 200) << "place names are drawn";
        }
        const map::TileRenderer tiles(style);
        const map::TileId middleTile{zoom + 1, int(3192.0 / 4096 * (1 << (zoom + 1))), int(1890.5 / 4096 * (1 << (zoom + 1)))};
        map::VectorTileSet data;
        for (const auto& [id, held] : std::map<QString, std::optional<map::VectorTileData>>{
                 {style->sources.begin()->first, source->find(map::TileId{12, middleTile.x >> (middleTile.z - 12), middleTile.y >> (middleTile.z - 12)})}}) {
            if (held)
                data[id] = *held;
        }
        const auto drawing = tiles.prepare(middleTile, data);
        EXPECT_TRUE(std::ranges::any_of(drawing.labels, [](const map::Label& label) {
            return label.placement == map::SymbolPlacement::Line && label.line.size() >= 2 && !label.text.isEmpty();
        })) << "the streets' names are asked to follow them";
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 20u) << "streets, water, land use and labels, not one plain field";
    }
}
