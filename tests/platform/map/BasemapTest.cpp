/*
 * Checks the layers and geometry kinds of the built-in basemap. Also checks that
 * map::Basemap::decode refuses damaged copies of the resource bytes from :/map/basemap.bin with
 * BasemapCorrupt, yet accepts those bytes unaltered.
 */
#include "map/Basemap.h"
#include "map/Errors.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(BasemapTest, TheBuiltinBasemapHasLandCoastlinesAndBorders)
{
    const auto& basemap = map::Basemap::builtin();
    ASSERT_TRUE(basemap.has_value()) << basemap.error().localizedDescription().toStdString();
    // layerNames is expected in sorted order, and layer() of a name that isn't there, such as
    // roads, gives an empty result.
    EXPECT_EQ(basemap->layerNames(), (QStringList{"borders", "coastline", "land"}));
    const auto land = basemap->layer("land");
    ASSERT_TRUE(land);
    EXPECT_GT(land->features.size(), 1000u);
    EXPECT_GT(land->pointCount, 50000);
    for (const auto& feature : land->features)
        ASSERT_EQ(feature.kind, map::Feature::Kind::Polygon);
    for (const auto& feature : basemap->layer("borders")->features)
        ASSERT_EQ(feature.kind, map::Feature::Kind::Line);
    EXPECT_FALSE(basemap->layer("roads"));
}

TEST(BasemapTest, DamagedBytesAreRefused)
{
    QFile file(":/map/basemap.bin");
    ASSERT_TRUE(map::Basemap::builtin().has_value()); // registers the resources
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    // Keeps the first 37 bytes of the good data and appends five bytes that, by the row's name,
    // give a count larger than the data behind it. Decode has to refuse this rather than read past
    // the end.
    QByteArray hugeCount = good.left(37);
    hugeCount += QByteArray("\xff\xff\xff\xff\x0f", 5);
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"empty", {}},
        {"wrong magic", "XXXX" + good.mid(4)},
        {"wrong version", good.left(4) + '\x02' + good.mid(5)},
        {"cut short", good.left(good.size() / 2)},
        {"trailing bytes", good + "x"},
        {"count beyond the data", hugeCount},
    };
    for (const auto& row : rows) {
        const auto decoded = map::Basemap::decode(row.bytes);
        ASSERT_FALSE(decoded.has_value()) << row.name;
        EXPECT_EQ(decoded.error().code(), int(map::ErrorCode::BasemapCorrupt)) << row.name;
    }
    // The same decoder accepts the untouched bytes, so each refusal above comes from that row's
    // damage alone.
    EXPECT_TRUE(map::Basemap::decode(good).has_value());
}
