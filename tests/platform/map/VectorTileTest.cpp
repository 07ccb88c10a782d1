/*
 * Checks map::decodeVectorTile against tiles that the rawtile helpers build field by field.
 * Well-formed tiles must decode into layers, features, point parts and typed properties, and gzip
 * input must decode the same as its plain form. Malformed bytes must be refused as
 * VectorTileInvalid, and tiles past any VectorTileLimits field must be refused as
 * VectorTileTooLarge. Each test encodes rawtile::Layer values, sometimes with one field changed or
 * raw fields added, then compares the decoded tile or the error code. sampleLayers gives the first
 * two tests one shared three-layer tile.
 */
#include "RawVectorTile.h"

#include "map/Errors.h"
#include "map/VectorTile.h"

#include <zlib.h>

#include <gtest/gtest.h>

using map::GeometryType;
using map::VectorTileValue;
using Parts = std::vector<std::vector<QPoint>>;

namespace {

// True only when decoding failed with the map error domain and exactly this code, so a refusal for
// some other reason, such as a size limit where invalid bytes were expected, fails the check.
bool refusedAs(const base::Result<map::VectorTile>& tile, map::ErrorCode code)
{
    return !tile && tile.error().is(map::kErrorDomain, int(code));
}

// A tile of three layers: named places with a value of every type, roads as a
// multi-line string, water as two polygons, the first with a hole.
std::vector<rawtile::Layer> sampleLayers()
{
    using namespace rawtile;
    // This layer keeps rawtile's default name, version and extent, which the first test reads back
    // as places, 2 and 4096. Its seven keys and seven values pair up by index.
    Layer places;
    places.keys = {"name", "rank", "area", "ratio", "big", "delta", "capital"};
    places.values = {stringValue("Saint Petersburg"), intValue(-3), floatValue(1.5f), doubleValue(0.25),
                     uintValue(18446744073709551615ull), sintValue(-7), boolValue(true)};
    // Tags are key-index and value-index pairs, so {0,0,1,1,6,6} gives the first feature only
    // name, rank and capital. Its three geometry integers are one MoveTo that the test expects
    // back as (25, 17). The second feature's MoveTo of count 2 moves by (5, 7) and then by (-2,
    // -5) from there, which gives (5, 7) and (3, 2) in one part.
    places.features = {
        {.id = 7, .type = 1, .tags = {0, 0, 1, 1, 6, 6}, .geometry = std::vector<std::uint32_t>{9, 50, 34}},
        {.id = std::nullopt, .type = 1, .tags = {2, 2, 3, 3, 4, 4, 5, 5},
         .geometry = std::vector<std::uint32_t>{command(1, 2), zigzag(5), zigzag(7), zigzag(-2), zigzag(-5)}},
    };
    Layer roads;
    roads.name = "roads";
    roads.extent = 512;
    // Two line strings, the second starting from the cursor where the first ends.
    auto lines = path({{2, 2}, {2, 10}, {10, 10}});
    // Offsets are relative to the cursor left at (10, 10). MoveTo (-9, -9) lands on (1, 1) and
    // LineTo (2, 4) on (3, 5), which is the second part the test expects.
    lines.insert(lines.end(), {command(1, 1), zigzag(-9), zigzag(-9), command(2, 1), zigzag(2), zigzag(4)});
    roads.features = {{.id = 1, .type = 2, .tags = {}, .geometry = lines}};
    Layer water;
    water.name = "water";
    water.version = 1;
    // A square, a hole in it (counter-clockwise on screen) and a second polygon.
    auto polygons = path({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    // The hole starts from the square's last vertex, (0, 10). MoveTo (2, -8) gives (2, 2), then
    // LineTo offsets (0, 6) and (6, 0) give (2, 8) and (8, 8). ClosePath adds no point.
    polygons.insert(polygons.end(), {command(1, 1), zigzag(2), zigzag(-8), command(2, 2), zigzag(0), zigzag(6), zigzag(6),
                                     zigzag(0), command(7, 1)});
    // From (8, 8), MoveTo (12, 2) gives (20, 10), and LineTo offsets (10, 0) and (0, 10) give (30,
    // 10) and (30, 20).
    polygons.insert(polygons.end(), {command(1, 1), zigzag(12), zigzag(2), command(2, 2), zigzag(10), zigzag(0), zigzag(0),
                                     zigzag(10), command(7, 1)});
    water.features = {{.id = 2, .type = 3, .tags = {}, .geometry = polygons}};
    return {places, roads, water};
}

} // namespace

TEST(VectorTileTest, DecodesLayersFeaturesGeometryAndProperties)
{
    // The tile is decoded with default limits. If decoding fails, the error text is printed before
    // the test stops.
    const auto tile = map::decodeVectorTile(rawtile::encode(sampleLayers()));
    ASSERT_TRUE(tile.has_value()) << tile.error().localizedDescription().toStdString();
    ASSERT_EQ(tile->layers.size(), 3u);

    // layer() looks a layer up by name and gives null for an unknown name, as the buildings check
    // further down shows.
    const map::VectorTileLayer* places = tile->layer(u"places");
    ASSERT_TRUE(places);
    EXPECT_EQ(places->version, 2u);
    EXPECT_EQ(places->extent, 4096u);
    ASSERT_EQ(places->features.size(), 2u);
    const auto& capital = places->features[0];
    EXPECT_EQ(capital.id, 7u);
    EXPECT_EQ(capital.type, GeometryType::Point);
    EXPECT_EQ(capital.geometry, (Parts{{QPoint(25, 17)}}));
    EXPECT_EQ(*places->property(capital, u"name"), VectorTileValue(QStringLiteral("Saint Petersburg")));
    EXPECT_EQ(*places->property(capital, u"rank"), VectorTileValue(qint64(-3)));
    EXPECT_EQ(*places->property(capital, u"capital"), VectorTileValue(true));
    // property gives null both for a key of the layer that the feature's tags never name and for a
    // name that is not a key at all.
    EXPECT_EQ(places->property(capital, u"area"), nullptr) << "a key of the layer that this feature lacks";
    EXPECT_EQ(places->property(capital, u"population"), nullptr) << "a key the layer lacks";
    const auto& pair = places->features[1];
    EXPECT_FALSE(pair.id.has_value());
    EXPECT_EQ(pair.geometry, (Parts{{QPoint(5, 7), QPoint(3, 2)}})) << "a multi-point is one part";
    EXPECT_EQ(*places->property(pair, u"area"), VectorTileValue(1.5));
    EXPECT_EQ(*places->property(pair, u"ratio"), VectorTileValue(0.25));
    EXPECT_EQ(*places->property(pair, u"big"), VectorTileValue(quint64(18446744073709551615ull)));
    EXPECT_EQ(*places->property(pair, u"delta"), VectorTileValue(qint64(-7)));
    // keyIndex gives the key's position in the layer's key table. property also accepts that index
    // and must return the very same pointer as the lookup by name.
    EXPECT_EQ(places->keyIndex(u"ratio"), 3u);
    EXPECT_EQ(places->property(pair, 3), places->property(pair, u"ratio"));

    const map::VectorTileLayer* roads = tile->layer(u"roads");
    ASSERT_TRUE(roads);
    EXPECT_EQ(roads->extent, 512u);
    ASSERT_EQ(roads->features.size(), 1u);
    EXPECT_EQ(roads->features[0].type, GeometryType::LineString);
    EXPECT_EQ(roads->features[0].geometry,
              (Parts{{QPoint(2, 2), QPoint(2, 10), QPoint(10, 10)}, {QPoint(1, 1), QPoint(3, 5)}}));

    const map::VectorTileLayer* water = tile->layer(u"water");
    ASSERT_TRUE(water);
    EXPECT_EQ(water->version, 1u);
    ASSERT_EQ(water->features.size(), 1u);
    EXPECT_EQ(water->features[0].type, GeometryType::Polygon);
    EXPECT_EQ(water->features[0].geometry,
              (Parts{{QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(0, 10)},
                     {QPoint(2, 2), QPoint(2, 8), QPoint(8, 8)},
                     {QPoint(20, 10), QPoint(30, 10), QPoint(30, 20)}}))
        << "rings stay in tile order with their winding, not closed again";
    EXPECT_EQ(tile->layer(u"buildings"), nullptr);
    // This is only a lower bound: the decoded features hold 18 points in all, more than the 12
    // counted here.
    EXPECT_GT(tile->byteSize(), qint64(3 * sizeof(map::VectorTileLayer) + 12 * sizeof(QPoint)));
}

TEST(VectorTileTest, GzipCompressedTilesDecodeAsThePlainOnes)
{
    // The plain decode is the reference. The compressed decode must match it in layer names, value
    // tables and every feature's geometry.
    const QByteArray plain = rawtile::encode(sampleLayers());
    const auto expected = map::decodeVectorTile(plain);
    ASSERT_TRUE(expected.has_value());
    const QByteArray compressed = rawtile::gzip(plain);
    const auto tile = map::decodeVectorTile(compressed);
    ASSERT_TRUE(tile.has_value());
    ASSERT_EQ(tile->layers.size(), expected->layers.size());
    for (std::size_t i = 0; i < tile->layers.size(); ++i) {
        EXPECT_EQ(tile->layers[i].name, expected->layers[i].name);
        EXPECT_EQ(tile->layers[i].values, expected->layers[i].values);
        ASSERT_EQ(tile->layers[i].features.size(), expected->layers[i].features.size());
        for (std::size_t f = 0; f < tile->layers[i].features.size(); ++f)
            EXPECT_EQ(tile->layers[i].features[f].geometry, expected->layers[i].features[f].geometry);
    }

    // gzip members one after another make one stream: here two halves of the layers.
    const auto layers = sampleLayers();
    // Two gzip members sit back to back, the first holding places and the second roads and water.
    // The decoder must read on past the first member's end and collect all three layers.
    const QByteArray members = rawtile::gzip(rawtile::encode({layers[0]})) + rawtile::gzip(rawtile::encode({layers[1], layers[2]}));
    const auto joined = map::decodeVectorTile(members);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->layers.size(), 3u);

    struct Row {
        const char* name;
        QByteArray bytes;
    };
    // Flipping bits in one byte halfway through corrupts the deflate data, so inflating must fail
    // instead of returning altered layers.
    QByteArray damaged = compressed;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    // Every row must be refused as invalid, never as too large. Cutting 6 bytes leaves the gzip
    // trailer, whose CRC-32 and length take 8 bytes, incomplete. Trailing text after a complete
    // member is not a valid further member.
    const Row rows[] = {
        {"cut short", compressed.left(compressed.size() - 6)},
        {"only the magic number", compressed.left(2)},
        {"damaged in the middle", damaged},
        {"bytes after the stream", compressed + QByteArray("trailing")},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(refusedAs(map::decodeVectorTile(row.bytes), map::ErrorCode::VectorTileInvalid)) << row.name;
}

TEST(VectorTileTest, InflatingStopsAtTheCap)
{
    // 32 MiB of zeros in 32 KiB: the decoder must give up after maxBytes.
    z_stream stream{};
    // A windowBits of 16 + MAX_WBITS makes zlib write a gzip wrapper, so the decoder takes its
    // gzip path. Level 1 keeps deflating 32 MiB quick.
    ASSERT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    // One MiB of output room is enough, because runs of zeros deflate to far less; the ASSERT_LT
    // after the loop confirms that the stream fit.
    QByteArray bomb(1 << 20, Qt::Uninitialized);
    stream.next_out = reinterpret_cast<Bytef*>(bomb.data());
    stream.avail_out = uInt(bomb.size());
    // Each round feeds the same MiB of zeros. Only the 32nd round passes Z_FINISH, so the member
    // gets its trailer, and avail_in reaching 0 shows that every byte was taken.
    for (int i = 0; i < 32; ++i) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = uInt(zeros.size());
        ASSERT_NE(deflate(&stream, i == 31 ? Z_FINISH : Z_NO_FLUSH), Z_STREAM_ERROR);
        ASSERT_EQ(stream.avail_in, 0u);
    }
    // total_out counts the bytes actually written, so the array is trimmed to the finished member.
    bomb.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    ASSERT_LT(bomb.size(), 1 << 20);
    // The 32 MiB of output passes the default maxBytes, and 4096 bytes is passed far sooner. Both
    // decodes must be refused as too large rather than invalid.
    EXPECT_TRUE(refusedAs(map::decodeVectorTile(bomb), map::ErrorCode::VectorTileTooLarge));
    EXPECT_TRUE(refusedAs(map::decodeVectorTile(bomb, {.maxBytes = 4096}), map::ErrorCode::VectorTileTooLarge));
}

TEST(VectorTileTest, MalformedTilesAreRefused)
{
    using namespace rawtile;
    struct Row {
        const char* name;
        std::function<void(Layer&, Feature&)> change;
    };
    // Makes a row change that sets the first feature's type and raw geometry integers, so each
    // geometry row spells out the command stream it breaks.
    const auto geometry = [](std::vector<std::uint32_t> integers, std::uint32_t type) {
        return [integers, type](Layer&, Feature& feature) {
            feature.type = type;
            feature.geometry = integers;
        };
    };
    // MoveTo with a count of one, which opens most of the geometry rows.
    const std::uint32_t moveTo = command(1, 1);
    // Each row breaks one rule. For example, version 3 is refused while versions 1 and 2 decode in
    // the sample tile, and fields sent with the wrong wire type are refused. Coordinates may lie
    // one tile of buffer outside the extent: with 4096 units, x and y run from -4096 to 8192, so
    // 8193 or -4097 is out. The leaving line moves its cursor to 4000, 8000 and then 12000, which
    // is past 8192.
    const Row rows[] = {
        // Layers.
        {"a layer without version", [](Layer& l, Feature&) { l.version.reset(); }},
        {"a layer of version 3", [](Layer& l, Feature&) { l.version = 3; }},
        {"a layer without name", [](Layer& l, Feature&) { l.name.reset(); }},
        {"a layer with an empty name", [](Layer& l, Feature&) { l.name = ""; }},
        {"an extent of 0", [](Layer& l, Feature&) { l.extent = 0; }},
        {"an extent beyond the limit", [](Layer& l, Feature&) { l.extent = (1u << 24) + 1; }},
        {"an extent as text", [](Layer& l, Feature&) { l.extent.reset(); l.extraFields = bytesField(5, "4096"); }},
        {"a version as text", [](Layer& l, Feature&) { l.version.reset(); l.extraFields = bytesField(15, "2"); }},
        {"a key as a number", [](Layer& l, Feature&) { l.extraFields = varintField(3, 1); }},
        {"a name as a number", [](Layer& l, Feature&) { l.name.reset(); l.extraFields = varintField(1, 1); }},
        // Values.
        {"a value with two fields", [](Layer& l, Feature&) { l.values = {stringValue("a") + intValue(1)}; }},
        {"a value without fields", [](Layer& l, Feature&) { l.values = {""}; }},
        {"a value of an unknown type", [](Layer& l, Feature&) { l.values = {varintField(8, 1)}; }},
        {"a text value as a number", [](Layer& l, Feature&) { l.values = {varintField(1, 5)}; }},
        {"a double value as a number", [](Layer& l, Feature&) { l.values = {varintField(3, 5)}; }},
        {"an integer value as text", [](Layer& l, Feature&) { l.values = {bytesField(4, "5")}; }},
        // Features and their tags.
        {"a feature without type", [](Layer&, Feature& f) { f.type.reset(); }},
        {"a feature of type 4", [](Layer&, Feature& f) { f.type = 4; }},
        {"a feature without geometry", [](Layer&, Feature& f) { f.geometry.reset(); }},
        {"two geometry fields", [](Layer&, Feature& f) { f.extraFields = packedField(4, {9, 50, 34}); }},
        {"an odd number of tags", [](Layer&, Feature& f) { f.tags = {0, 0, 0}; }},
        {"a key index beyond the keys", [](Layer&, Feature& f) { f.tags = {1, 0}; }},
        {"a value index beyond the values", [](Layer&, Feature& f) { f.tags = {0, 1}; }},
        {"tags not packed", [](Layer&, Feature& f) { f.tags = {}; f.extraFields = varintField(2, 0) + varintField(2, 0); }},
        // Geometry commands.
        {"an empty geometry", geometry({}, 1)},
        {"a command of an unknown id", geometry({command(3, 1), 2, 2}, 1)},
        {"a geometry beginning with ClosePath", geometry({command(7, 1), moveTo, 2, 2}, 1)},
        {"a point with half a coordinate", geometry({moveTo, 50}, 1)},
        {"a point whose count passes its parameters", geometry({command(1, 0x1FFFFFFF), 2, 2}, 1)},
        {"a point with a count of 0", geometry({command(1, 0)}, 1)},
        {"a point with a LineTo", geometry({moveTo, 2, 2, command(2, 1), 2, 2}, 1)},
        {"a line of one point", geometry({moveTo, 2, 2}, 2)},
        {"a line whose MoveTo has two points", geometry({command(1, 2), 2, 2, 4, 4, command(2, 1), 2, 2}, 2)},
        {"a line with a LineTo count of 0", geometry({moveTo, 2, 2, command(2, 0)}, 2)},
        {"a line whose LineTo count passes its parameters", geometry({moveTo, 0, 0, command(2, 0x1FFFFFFA), 6, 10, 6, 18}, 2)},
        {"a line with a LineTo that does not move", geometry({moveTo, 4, 4, command(2, 2), 0, 16, 0, 0}, 2)},
        {"a line with ClosePath", geometry({moveTo, 4, 4, command(2, 2), 0, 16, 16, 0, command(7, 1)}, 2)},
        {"a ring of two points", geometry({moveTo, 4, 4, command(2, 1), 0, 16, command(7, 1)}, 3)},
        {"a ring without ClosePath", geometry({moveTo, 4, 4, command(2, 2), 0, 16, 16, 0}, 3)},
        {"a ring with ClosePath count 2", geometry({moveTo, 4, 4, command(2, 2), 0, 16, 16, 0, command(7, 2)}, 3)},
        {"a ring with ClosePath count 0", geometry({moveTo, 4, 4, command(2, 2), 0, 16, 16, 0, command(7, 0)}, 3)},
        {"a second ring without ClosePath before it",
         geometry({moveTo, 4, 4, command(2, 2), 0, 16, 16, 0, moveTo, 4, 4, command(2, 2), 0, 16, 16, 0, command(7, 1)}, 3)},
        {"an integer beyond 32 bits",
         [](Layer&, Feature& f) { f.geometry.reset(); f.extraFields = packedField(4, {9, 1ull << 33, 34}); }},
        {"a varint cut short", [](Layer&, Feature& f) { f.geometry.reset(); f.extraFields = bytesField(4, "\x09\x32\xa2"); }},
        // Coordinates: one tile of buffer around the 4096 units is allowed.
        {"x beyond the buffer", geometry({moveTo, zigzag(8193), zigzag(0)}, 1)},
        {"y before the buffer", geometry({moveTo, zigzag(0), zigzag(-4097)}, 1)},
        {"x overflowing 32 bits", geometry({moveTo, 4294967294u, 0, command(2, 1), 2, 2}, 2)},
        {"a line leaving the buffer",
         geometry({moveTo, zigzag(4000), zigzag(0), command(2, 2), zigzag(4000), zigzag(0), zigzag(4000), zigzag(0)}, 2)},
    };
    // The base layer is checked to decode on its own before the rows run, so each row's refusal
    // comes from its change alone. Its one key, one value and one tag pair give the rows something
    // to break.
    const auto base = [] {
        Layer layer;
        layer.keys = {"name"};
        layer.values = {stringValue("Moscow")};
        layer.features = {{.id = 1, .type = 1, .tags = {0, 0}}};
        return layer;
    };
    ASSERT_TRUE(map::decodeVectorTile(encode({base()})).has_value());
    for (const Row& row : rows) {
        Layer layer = base();
        // The change gets the layer and its only feature. Raw fields go in extraFields, so a field
        // can appear with the wrong wire type, twice, or in place of the typed one that was reset.
        row.change(layer, layer.features[0]);
        const auto tile = map::decodeVectorTile(encode({layer}));
        EXPECT_TRUE(refusedAs(tile, map::ErrorCode::VectorTileInvalid)) << row.name;
    }

    // Two layers of one name.
    EXPECT_TRUE(refusedAs(map::decodeVectorTile(encode({base(), base()})), map::ErrorCode::VectorTileInvalid));
    // Every cut through the layer.
    const QByteArray whole = encode({base()});
    // The loop starts at 1 because empty input decodes as a tile without layers. Every shorter
    // prefix ends inside some field and must be refused.
    for (qsizetype size = 1; size < whole.size(); ++size)
        EXPECT_TRUE(refusedAs(map::decodeVectorTile(whole.left(size)), map::ErrorCode::VectorTileInvalid)) << size;
    // Not a protocol buffer: a group wire type, and the reserved field number 0.
    EXPECT_TRUE(refusedAs(map::decodeVectorTile(QByteArray("\x1b\x00", 2)), map::ErrorCode::VectorTileInvalid));
    EXPECT_TRUE(refusedAs(map::decodeVectorTile(QByteArray("\x02\x00", 2)), map::ErrorCode::VectorTileInvalid));
    EXPECT_TRUE(refusedAs(map::decodeVectorTile(QByteArray("\x18\x01", 2)), map::ErrorCode::VectorTileInvalid))
        << "a layer as a number";
}

TEST(VectorTileTest, AcceptsWhatTheFormatAllows)
{
    using namespace rawtile;
    const std::uint32_t moveTo = command(1, 1);
    struct Row {
        const char* name;
        Layer layer;
        Parts geometry;
    };
    // Starts from rawtile's default layer and feature, which on their own decode to one point at
    // (25, 17) with extent 4096. extra carries raw layer fields.
    const auto layerWith = [](Feature feature, std::string extra = {}) {
        Layer layer;
        layer.features = {std::move(feature)};
        layer.extraFields = std::move(extra);
        return layer;
    };
    // The extent field is left out entirely, and the decoder must fall back to 4096.
    Layer unknownExtent = layerWith({});
    unknownExtent.extent.reset();
    // In the several-MoveTo row, raw 2 zigzag-decodes to 1. The second MoveTo's (1, 1) is
    // therefore taken from (1, 1) and gives (2, 2), and both points stay in one part. A feature of
    // unknown type 0 is kept, but its geometry is not decoded, even a command id the format lacks.
    const Row rows[] = {
        {"a point on the buffer's far corner", layerWith({.geometry = std::vector<std::uint32_t>{moveTo, zigzag(8192), zigzag(8192)}}),
         {{QPoint(8192, 8192)}}},
        {"a point on the buffer's near corner", layerWith({.geometry = std::vector<std::uint32_t>{moveTo, zigzag(-4096), zigzag(-4096)}}),
         {{QPoint(-4096, -4096)}}},
        {"points in several MoveTo commands",
         layerWith({.geometry = std::vector<std::uint32_t>{moveTo, 2, 2, moveTo, 2, 2}}), {{QPoint(1, 1), QPoint(2, 2)}}},
        {"a line of several LineTo commands",
         layerWith({.type = 2, .geometry = std::vector<std::uint32_t>{moveTo, 2, 2, command(2, 1), 2, 0, command(2, 1), 0, 2}}),
         {{QPoint(1, 1), QPoint(2, 1), QPoint(2, 2)}}},
        {"a feature of unknown type, its geometry left alone",
         layerWith({.type = 0, .geometry = std::vector<std::uint32_t>{command(5, 3)}}), {}},
        {"a layer without extent (4096)", unknownExtent, {{QPoint(25, 17)}}},
        {"unknown fields in the layer and the feature",
         layerWith({.extraFields = varintField(9, 1) + bytesField(10, "x")}, varintField(16, 1) + bytesField(17, "y")),
         {{QPoint(25, 17)}}},
    };
    for (const Row& row : rows) {
        // An unknown varint field 4 placed after the layers belongs to the tile's top level and
        // must be skipped, not refused.
        const auto tile = map::decodeVectorTile(encode({row.layer}) + QByteArray::fromStdString(varintField(4, 1)));
        ASSERT_TRUE(tile.has_value()) << row.name;
        ASSERT_EQ(tile->layers.size(), 1u) << row.name;
        // Every row expects 4096, whether the extent is written by default or left out.
        EXPECT_EQ(tile->layers[0].extent, 4096u) << row.name;
        ASSERT_EQ(tile->layers[0].features.size(), 1u) << row.name;
        EXPECT_EQ(tile->layers[0].features[0].geometry, row.geometry) << row.name;
    }
    // Empty input is a tile with no layers, not an error.
    const auto empty = map::decodeVectorTile(QByteArray());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->layers.empty());
}

TEST(VectorTileTest, LimitsRefuseLargerTiles)
{
    using namespace rawtile;
    // The first feature keeps the default one-point geometry and the second has three points, so
    // each layer holds 2 features and 4 points. Its 2 keys and 1 value make 3 table entries.
    Layer first;
    first.keys = {"a", "b"};
    first.values = {stringValue("x")};
    first.features = {{}, {.geometry = std::vector<std::uint32_t>{command(1, 3), 2, 2, 2, 2, 2, 2}}};
    // The copy gets a name of its own, because two layers of one name are refused.
    Layer second = first;
    second.name = "second";
    const QByteArray plain = encode({first, second});
    const QByteArray compressed = gzip(plain);
    // The tile holds 2 layers, 4 features, 8 points and 6 table entries.
    struct Row {
        const char* name;
        map::VectorTileLimits enough;
        map::VectorTileLimits tooFew;
        bool compressed = false;
    };
    // Each limit is set exactly at the tile's count, which must pass, and one below it, which must
    // fail as too large; the other fields keep their defaults. maxBytes also bounds the inflated
    // output of the gzip form, and maxCompressedBytes bounds the gzip input itself.
    const Row rows[] = {
        {"layers", {.maxLayers = 2}, {.maxLayers = 1}},
        {"features", {.maxFeatures = 4}, {.maxFeatures = 3}},
        {"points", {.maxPoints = 8}, {.maxPoints = 7}},
        {"keys and values", {.maxKeysAndValues = 6}, {.maxKeysAndValues = 5}},
        {"bytes", {.maxBytes = plain.size()}, {.maxBytes = plain.size() - 1}},
        {"bytes inflated", {.maxBytes = plain.size()}, {.maxBytes = plain.size() - 1}, true},
        {"compressed bytes", {.maxCompressedBytes = compressed.size()}, {.maxCompressedBytes = compressed.size() - 1}, true},
    };
    for (const Row& row : rows) {
        const QByteArray& bytes = row.compressed ? compressed : plain;
        EXPECT_TRUE(map::decodeVectorTile(bytes, row.enough).has_value()) << row.name;
        EXPECT_TRUE(refusedAs(map::decodeVectorTile(bytes, row.tooFew), map::ErrorCode::VectorTileTooLarge)) << row.name;
    }
    // A wider buffer lets farther coordinates in.
    Layer far;
    // An x of 12288 is three extents out. It is past the default reach of 8192, but it is accepted
    // once two tiles of buffer are allowed.
    far.features = {{.geometry = std::vector<std::uint32_t>{command(1, 1), zigzag(3 * 4096), zigzag(0)}}};
    EXPECT_TRUE(refusedAs(map::decodeVectorTile(encode({far})), map::ErrorCode::VectorTileInvalid));
    EXPECT_TRUE(map::decodeVectorTile(encode({far}), {.maxBufferTiles = 2}).has_value());
}
