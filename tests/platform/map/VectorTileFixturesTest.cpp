// The decoder over the public Mapbox Vector Tile fixture suite (npm @mapbox/mvt-fixtures,
// installed when configuring by scripts/fixtures.sh): every fixture is read or refused as its
// info.json says for version 2 of the format, but for the few listed below, and every
// real-world tile decodes.
#include "map/Errors.h"
#include "map/VectorTile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// The build defines this macro; an empty value means the fixtures are not installed, and each test
// then skips.
QString fixturesDir()
{
    return QStringLiteral(YM_MVT_FIXTURES_DIR);
}

// An unreadable file gives an empty array, which the decoder is then given.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixtures whose flag we do not follow, and why.
const std::map<QString, const char*>& departures()
{
    // Fixture ids whose validity flag is inverted before comparing, each with its reason.
    static const std::map<QString, const char*> list{
        {"016", "marked valid, but its bytes are those of 003 (marked invalid): the suite's encoder left out the "
                "UNKNOWN type as proto2's default, so the feature has no type field, which the format requires; 039 "
                "covers an UNKNOWN type that is there"},
        {"049", "marked valid, but its x coordinate is 2^31 - 1 units from a tile of 4096: refused as absurd"},
        {"050", "marked valid, but its y coordinate is 2^31 - 1 units from a tile of 4096: refused as absurd"},
        {"057", "marked valid, but its geometry is that of 051 (marked invalid): a MoveTo count of 2^29 - 1 with "
                "one pair of parameters after it"},
    };
    return list;
}

} // namespace

TEST(VectorTileFixturesTest, EveryFixtureIsReadOrRefusedAsTheSuiteSays)
{
    if (fixturesDir().isEmpty())
        GTEST_SKIP() << "the Mapbox Vector Tile fixtures are not installed (npm missing when configuring; see scripts/fixtures.sh)";
    const QDir fixtures(fixturesDir() + "/fixtures");
    // Fixture directories sorted by name, so failures come in id order.
    const QStringList ids = fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // At least 70 directories, so a partial install fails instead of passing on a few fixtures.
    ASSERT_GE(ids.size(), 70);
    int valid = 0;
    int invalid = 0;
    for (const QString& id : ids) {
        const QByteArray bytes = readFile(fixtures.filePath(id + "/tile.mvt"));
        const QJsonObject info = QJsonDocument::fromJson(readFile(fixtures.filePath(id + "/info.json"))).object();
        ASSERT_TRUE(info.contains("validity")) << id.toStdString();
        // The flag for version 2 of the format; a listed departure flips it.
        bool expected = info["validity"].toObject()["v2"].toBool();
        if (departures().contains(id))
            expected = !expected;
        (expected ? valid : invalid) += 1;
        const auto tile = map::decodeVectorTile(bytes);
        EXPECT_EQ(tile.has_value(), expected) << "fixture " << id.toStdString() << ": "
                                              << info["description"].toString().toStdString();
        // A decoded tile must match the suite's tile.json in layer count, and per layer in name,
        // feature count and key count. The loop stops at the shorter of the two layer lists, so a
        // count mismatch never indexes past the JSON array.
        if (tile) {
            // What the suite's JSON says the tile holds.
            const QJsonObject json = QJsonDocument::fromJson(readFile(fixtures.filePath(id + "/tile.json"))).object();
            EXPECT_EQ(qsizetype(tile->layers.size()), json["layers"].toArray().size()) << id.toStdString();
            for (std::size_t l = 0; l < tile->layers.size() && qsizetype(l) < json["layers"].toArray().size(); ++l) {
                const QJsonObject layer = json["layers"].toArray()[qsizetype(l)].toObject();
                EXPECT_EQ(tile->layers[l].name, layer["name"].toString()) << id.toStdString();
                EXPECT_EQ(qsizetype(tile->layers[l].features.size()), layer["features"].toArray().size()) << id.toStdString();
                EXPECT_EQ(qsizetype(tile->layers[l].keys.size()), layer["keys"].toArray().size()) << id.toStdString();
            }
        } else {
            // A refusal must carry the VectorTileInvalid code of the map error domain, not some
            // other failure.
            EXPECT_TRUE(tile.error().is(map::kErrorDomain, int(map::ErrorCode::VectorTileInvalid))) << id.toStdString();
        }
    }
    // Both counts must be large, so a decoder that accepted or refused everything could not pass.
    EXPECT_GT(valid, 40);
    EXPECT_GT(invalid, 25);
}

TEST(VectorTileFixturesTest, EveryRealWorldTileDecodes)
{
    if (fixturesDir().isEmpty())
        GTEST_SKIP() << "the Mapbox Vector Tile fixtures are not installed (npm missing when configuring; see scripts/fixtures.sh)";
    // Walks real-world recursively, taking plain and gzip-compressed tiles alike.
    QDirIterator files(fixturesDir() + "/real-world", {"*.mvt", "*.mvt.gz"}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    int compressed = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const auto tile = map::decodeVectorTile(readFile(path));
        ASSERT_TRUE(tile.has_value()) << path.toStdString() << ": " << tile.error().localizedDescription().toStdString();
        ++count;
        compressed += path.endsWith(".gz");
        ASSERT_FALSE(tile->layers.empty()) << path.toStdString();
        for (const map::VectorTileLayer& layer : tile->layers) {
            for (const map::VectorTileFeature& feature : layer.features) {
                // Unknown-type features carry no geometry rule to check.
                if (feature.type == map::GeometryType::Unknown)
                    continue;
                ASSERT_FALSE(feature.geometry.empty()) << path.toStdString();
                // Fewest points per geometry part: 3 for a polygon ring, 2 for a line, 1 for a
                // point.
                const std::size_t least = feature.type == map::GeometryType::Polygon    ? 3
                                          : feature.type == map::GeometryType::LineString ? 2
                                                                                          : 1;
                for (const auto& part : feature.geometry)
                    ASSERT_GE(part.size(), least) << path.toStdString() << " layer " << layer.name.toStdString();
            }
        }
    }
    // At least 200 tiles, of which exactly 4 are compressed, so the compressed path is exercised.
    EXPECT_GE(count, 200);
    EXPECT_EQ(compressed, 4);
}

TEST(VectorTileFixturesTest, ACityTileHoldsItsRoadsBuildingsAndStreetNames)
{
    if (fixturesDir().isEmpty())
        GTEST_SKIP() << "the Mapbox Vector Tile fixtures are not installed (npm missing when configuring; see scripts/fixtures.sh)";
    const auto tile = map::decodeVectorTile(readFile(fixturesDir() + "/real-world/sanfrancisco/15-5238-12666.mvt"));
    ASSERT_TRUE(tile.has_value());
    // layer() looks a layer up by name and gives null when the tile lacks it.
    const map::VectorTileLayer* roads = tile->layer(u"road");
    ASSERT_TRUE(roads);
    EXPECT_EQ(roads->extent, 4096u);
    const auto lines = std::count_if(roads->features.begin(), roads->features.end(),
                                     [](const auto& feature) { return feature.type == map::GeometryType::LineString; });
    EXPECT_GT(lines, 20);
    const map::VectorTileLayer* buildings = tile->layer(u"building");
    ASSERT_TRUE(buildings);
    EXPECT_GT(buildings->features.size(), 1000u);
    const map::VectorTileLayer* labels = tile->layer(u"road_label");
    ASSERT_TRUE(labels);
    // Index of the "name" key in this layer's key table; property() then gives the feature's value
    // for it, or null when the feature has no such tag.
    const auto nameKey = labels->keyIndex(u"name");
    ASSERT_TRUE(nameKey);
    int named = 0;
    for (const map::VectorTileFeature& feature : labels->features) {
        const map::VectorTileValue* name = labels->property(feature, *nameKey);
        // Counts only names that are non-empty strings.
        if (name && std::holds_alternative<QString>(*name) && !std::get<QString>(*name).isEmpty())
            ++named;
    }
    EXPECT_GT(named, 20);
}
