/*
 * Runs the vector map routes in a live Server and checks what a map client reads from it: the
 * style, the TileJSON it points to, and the tiles themselves. The style's source layers must match
 * the TileJSON's vector_layers, and the world tile at zoom 0 must hold exactly those layers. Tiles
 * are decoded with map::decodeVectorTile and checked for feature counts, place names and
 * coordinates within the tile's buffer. Further tests cover gzip sent only when the client accepts
 * it, identical bytes on each request and from a fresh VectorTileSet, and 404 for tile paths
 * outside the set.
 */
#include "HttpFetch.h"
#include "RunningServer.h"

#include "samplebackend/VectorMapRoutes.h"
#include "samplebackend/VectorTileSet.h"

#include "map/VectorTile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

using namespace samplebackend;

namespace {

QJsonObject jsonObject(const HttpReply& reply)
{
    // A body that is not a JSON object gives an empty object, so the field checks fail instead of
    // crashing.
    return QJsonDocument::fromJson(reply.body).object();
}

std::string tilePath(int z, int x, int y)
{
    // For example (3, 4, 2) gives "/map/vector/tiles/3/4/2.pbf".
    return "/map/vector/tiles/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".pbf";
}

// Layer name to feature count.
std::map<QString, std::size_t> featureCounts(const map::VectorTile& tile)
{
    std::map<QString, std::size_t> counts;
    // A repeated layer name keeps the count of the last such layer.
    for (const map::VectorTileLayer& layer : tile.layers)
        counts[layer.name] = layer.features.size();
    return counts;
}

QStringList placeNames(const map::VectorTile& tile)
{
    QStringList names;
    if (const map::VectorTileLayer* places = tile.layer(u"places")) {
        for (const map::VectorTileFeature& feature : places->features)
            names.append(std::get<QString>(*places->property(feature, u"name")));
    }
    return names;
}

} // namespace

TEST(VectorMapRoutesTest, TheStyleNamesATileJsonWhoseTilesHoldEveryLayerItsLayersRead)
{
    Server server;
    registerVectorMapRoutes(server);
    RunningServer running(server);
    const std::string base = server.baseUrl();

    const HttpReply style = httpGet(running.port(), "/map/vector/style.json");
    ASSERT_EQ(style.status, 200);
    EXPECT_EQ(style.contentType, "application/json");
    const QJsonObject document = jsonObject(style);
    EXPECT_EQ(document["version"].toInt(), 8);
    const QJsonObject source = document["sources"].toObject()["sample"].toObject();
    EXPECT_EQ(source["type"].toString(), "vector");
    EXPECT_EQ(source["url"].toString().toStdString(), base + "/map/vector/tiles.json");
    QSet<QString> types;
    QSet<QString> sourceLayers;
    // Layers without "source-layer", such as the background, add only their type.
    for (const QJsonValue& layer : document["layers"].toArray()) {
        types.insert(layer["type"].toString());
        if (layer.toObject().contains("source-layer"))
            sourceLayers.insert(layer["source-layer"].toString());
    }
    EXPECT_EQ(types, (QSet<QString>{"background", "fill", "line", "circle", "symbol"}));

    const HttpReply tileJson = httpGet(running.port(), "/map/vector/tiles.json");
    ASSERT_EQ(tileJson.status, 200);
    const QJsonObject tiles = jsonObject(tileJson);
    EXPECT_EQ(tiles["tiles"].toArray().first().toString().toStdString(), base + "/map/vector/tiles/{z}/{x}/{y}.pbf");
    // A default of -1 makes a missing minzoom fail, where the plain default 0 would pass.
    EXPECT_EQ(tiles["minzoom"].toInt(-1), 0);
    EXPECT_EQ(tiles["maxzoom"].toInt(), VectorTileSet::kMaxZoom);
    EXPECT_EQ(tiles["bounds"].toArray().size(), 4);
    EXPECT_TRUE(tiles["attribution"].toString().contains("Natural Earth"));
    QSet<QString> announced;
    for (const QJsonValue& layer : tiles["vector_layers"].toArray())
        announced.insert(layer["id"].toString());
    // Every source layer the style reads must be announced by the TileJSON, and the other way
    // round.
    EXPECT_EQ(sourceLayers, announced);

    // The whole world at zoom 0 holds every layer and every place.
    const HttpReply world = httpGet(running.port(), tilePath(0, 0, 0));
    ASSERT_EQ(world.status, 200);
    EXPECT_EQ(world.contentType, "application/vnd.mapbox-vector-tile");
    const auto decoded = map::decodeVectorTile(world.body);
    ASSERT_TRUE(decoded.has_value());
    QSet<QString> names;
    for (const map::VectorTileLayer& layer : decoded->layers)
        names.insert(layer.name);
    EXPECT_EQ(names, announced);
}

TEST(VectorMapRoutesTest, TilesHoldTheirPartOfTheWorldWithinTheirBuffer)
{
    Server server;
    registerVectorMapRoutes(server);
    RunningServer running(server);
    struct Row {
        const char* name;
        int z, x, y;
        // Lower bounds only; a layer missing from the tile counts as 0 and so fails any bound
        // above 0.
        std::map<QString, std::size_t> atLeast; // features per layer
        // Rows with an empty list do not check place names.
        QStringList places;                    // exactly these, in gazetteer order
    };
    const Row rows[] = {
        {"the world", 0, 0, 0, {{"land", 300}, {"coastline", 500}, {"borders", 300}, {"places", 18}}, {}},
        {"Europe", 3, 4, 2, {{"land", 20}, {"coastline", 20}, {"borders", 20}, {"places", 7}}, {}},
        {"Saint Petersburg's centre", 10, 598, 297, {{"land", 1}},
         {"Saint Petersburg", "Palace Square", "Nevsky Prospekt", "Peter and Paul Fortress", "Kazan Cathedral"}},
        {"the Lau islands of Fiji, east of the antimeridian", 3, 0, 4, {{"land", 1}, {"coastline", 1}}, {}},
        {"the Atlantic west of the Azores", 6, 25, 25, {}, {}},
    };
    for (const Row& row : rows) {
        const HttpReply reply = httpGet(running.port(), tilePath(row.z, row.x, row.y));
        ASSERT_EQ(reply.status, 200) << row.name;
        // 64 * 1024 bytes, checked on the body as received, without compression.
        EXPECT_LT(reply.body.size(), 64 * 1024) << row.name << ": tiles stay small";
        const auto tile = map::decodeVectorTile(reply.body);
        ASSERT_TRUE(tile.has_value()) << row.name;
        const auto counts = featureCounts(*tile);
        for (const auto& [layer, least] : row.atLeast) {
            const auto found = counts.find(layer);
            EXPECT_GE(found == counts.end() ? 0 : found->second, least) << row.name << ": " << layer.toStdString();
        }
        if (row.atLeast.empty()) {
            EXPECT_TRUE(tile->layers.empty()) << row.name;
        }
        if (!row.places.isEmpty()) {
            EXPECT_EQ(placeNames(*tile), row.places) << row.name;
        }
        for (const map::VectorTileLayer& layer : tile->layers) {
            EXPECT_EQ(layer.extent, VectorTileSet::kExtent);
            for (const map::VectorTileFeature& feature : layer.features) {
                for (const auto& part : feature.geometry) {
                    for (const QPoint& point : part) {
                        // Every point must lie within kBuffer of the tile square from 0 to
                        // kExtent, on both axes.
                        ASSERT_TRUE(point.x() >= -VectorTileSet::kBuffer && point.y() >= -VectorTileSet::kBuffer
                                    && point.x() <= int(VectorTileSet::kExtent) + VectorTileSet::kBuffer
                                    && point.y() <= int(VectorTileSet::kExtent) + VectorTileSet::kBuffer)
                            << row.name << ": " << layer.name.toStdString() << " (" << point.x() << ", " << point.y() << ")";
                    }
                }
            }
        }
    }
}

TEST(VectorMapRoutesTest, TilesComeCompressedOnlyWhenAskedAndAreTheSameEachTime)
{
    Server server;
    registerVectorMapRoutes(server);
    RunningServer running(server);
    const std::string europe = tilePath(3, 4, 2);
    const HttpReply plain = httpGet(running.port(), europe);
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.contentEncoding, "");
    // A gzip stream starts with these two bytes, so a body without them was sent uncompressed.
    EXPECT_FALSE(plain.body.startsWith("\x1f\x8b"));

    struct Row {
        const char* acceptEncoding;
        bool gzip;
    };
    // "gzip;q=0" refuses gzip although it names it; in "deflate, gzip;q=0.8" gzip is still
    // accepted and is expected to be chosen.
    const Row rows[] = {{"gzip", true}, {"deflate, gzip;q=0.8", true}, {"gzip;q=0", false}, {"br", false}, {"identity", false}};
    for (const Row& row : rows) {
        const HttpReply reply = httpGet(running.port(), europe, {{"Accept-Encoding", row.acceptEncoding}});
        ASSERT_EQ(reply.status, 200) << row.acceptEncoding;
        EXPECT_EQ(reply.contentEncoding, row.gzip ? "gzip" : "") << row.acceptEncoding;
        EXPECT_EQ(reply.body.startsWith("\x1f\x8b"), row.gzip) << row.acceptEncoding;
        // The gzipped bodies are decoded as they arrive too, so decodeVectorTile must accept both
        // forms.
        const auto tile = map::decodeVectorTile(reply.body);
        ASSERT_TRUE(tile.has_value()) << row.acceptEncoding;
        // Compressed or not, each reply must hold the same layers with the same feature counts as
        // the plain one.
        EXPECT_EQ(featureCounts(*tile), featureCounts(*map::decodeVectorTile(plain.body))) << row.acceptEncoding;
    }

    // The same tile has the same bytes, from this server and from another set of tiles.
    EXPECT_EQ(httpGet(running.port(), europe).body, plain.body);
    // A separate VectorTileSet must build the same bytes, so tiles do not depend on the server
    // instance.
    EXPECT_EQ(VectorTileSet().tile(3, 4, 2), plain.body);
}

TEST(VectorMapRoutesTest, TilesOutsideTheSetAreNotFound)
{
    Server server;
    registerVectorMapRoutes(server);
    RunningServer running(server);
    // One zoom past kMaxZoom; x 4 and y 4 at zoom 2, where columns and rows run 0 to 3; a
    // non-numeric zoom; zoom 99; and the wrong suffix.
    for (const std::string& path : {tilePath(VectorTileSet::kMaxZoom + 1, 0, 0), tilePath(2, 4, 0), tilePath(2, 0, 4),
                                   std::string("/map/vector/tiles/a/0/0.pbf"), std::string("/map/vector/tiles/99/0/0.pbf"),
                                   std::string("/map/vector/tiles/0/0/0.mvt")}) {
        const HttpReply reply = httpGet(running.port(), path);
        // Each must get a real 404 reply, not a failed connection.
        ASSERT_TRUE(reply.ok) << path;
        EXPECT_EQ(reply.status, 404) << path;
    }
}
