#include "map/TileAddress.h"

#include <gtest/gtest.h>

using map::StyleSource;
using map::TileId;

TEST(TileAddressTest, FillsEveryToken)
{
    using Scheme = StyleSource::Scheme;
    const struct {
        const char* pattern;
        TileId tile;
        Scheme scheme;
        qreal ratio;
        const char* expected;
    } rows[] = {
        {"https://t/{z}/{x}/{y}.png", {3, 5, 2}, Scheme::Xyz, 1, "https://t/3/5/2.png"},
        // tms rows count from the south edge: row 2 of 8 is row 5.
        {"https://t/{z}/{x}/{y}.png", {3, 5, 2}, Scheme::Tms, 1, "https://t/3/5/5.png"},
        {"https://t/{z}/{x}/{y}.png", {0, 0, 0}, Scheme::Tms, 1, "https://t/0/0/0.png"},
        {"https://t/{z}/{x}/{y}{ratio}.png", {1, 0, 1}, Scheme::Xyz, 2, "https://t/1/0/1@2x.png"},
        {"https://t/{z}/{x}/{y}{ratio}.png", {1, 0, 1}, Scheme::Xyz, 1.5, "https://t/1/0/1@2x.png"},
        {"https://t/{z}/{x}/{y}{ratio}.png", {1, 0, 1}, Scheme::Xyz, 1.25, "https://t/1/0/1.png"},
        // The quadtree key of the first levels, and the one of a tile at level 3 (x 3 = 011, y 5 = 101: 2 1 3).
        {"https://t/{quadkey}.jpeg", {0, 0, 0}, Scheme::Xyz, 1, "https://t/.jpeg"},
        {"https://t/{quadkey}.jpeg", {1, 1, 0}, Scheme::Xyz, 1, "https://t/1.jpeg"},
        {"https://t/{quadkey}.jpeg", {3, 3, 5}, Scheme::Xyz, 1, "https://t/213.jpeg"},
        // The key and the box are the tile's own, whichever way its rows count.
        {"https://t/{quadkey}.jpeg", {3, 3, 5}, Scheme::Tms, 1, "https://t/213.jpeg"},
        {"https://w/wms?bbox={bbox-epsg-3857}&s=256", {0, 0, 0}, Scheme::Xyz, 1,
         "https://w/wms?bbox=-20037508.342789244,-20037508.342789244,20037508.342789244,20037508.342789244&s=256"},
        {"https://w/wms?bbox={bbox-epsg-3857}", {1, 1, 0}, Scheme::Tms, 1,
         "https://w/wms?bbox=0,0,20037508.342789244,20037508.342789244"},
        {"https://w/wms?bbox={bbox-epsg-3857}", {2, 0, 3}, Scheme::Xyz, 1,
         "https://w/wms?bbox=-20037508.342789244,-20037508.342789244,-10018754.171394622,-10018754.171394622"},
        {"https://{prefix}.t/{z}/{x}/{y}", {5, 27, 18}, Scheme::Xyz, 1, "https://b2.t/5/27/18"},
        {"https://t/{z}/{x}/{y}?z={z}", {2, 1, 1}, Scheme::Xyz, 1, "https://t/2/1/1?z=2"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(map::tileAddress(QString::fromUtf8(row.pattern), row.tile, row.scheme, row.ratio).toStdString(),
                  row.expected)
            << row.pattern << " " << row.tile.z << "/" << row.tile.x << "/" << row.tile.y;
    }
}

TEST(TileAddressTest, DenseTilesOnlyWhenEveryTemplateAsksForThem)
{
    const QStringList dense{QStringLiteral("https://a/{z}/{x}/{y}{ratio}.png"), QStringLiteral("https://b/{z}/{x}/{y}{ratio}.png")};
    EXPECT_TRUE(map::servesDenseTiles(dense, 2));
    EXPECT_FALSE(map::servesDenseTiles(dense, 1));
    EXPECT_FALSE(map::servesDenseTiles({dense.first(), QStringLiteral("https://c/{z}/{x}/{y}.png")}, 2));
    EXPECT_FALSE(map::servesDenseTiles({}, 2));
}
