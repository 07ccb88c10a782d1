/*
 * Checks two parts of the sample backend. The first test checks that encodeVectorTile output
 * decodes through map::decodeVectorTile with the same names, extents, ids, properties and
 * geometry, except for what the encoder drops. The second checks that simplifyLine and
 * simplifyRing remove points lying within a tolerance of the line. The encoding test builds four
 * layers with point, line and polygon edge cases, encodes them together, decodes once, and then
 * inspects each surviving layer in input order. The simplification checks compare whole point
 * vectors, so both the order and the number of kept points matter.
 */
#include "samplebackend/LineSimplification.h"
#include "samplebackend/VectorTileEncoder.h"

#include "map/VectorTile.h"

#include <gtest/gtest.h>

using namespace samplebackend;
using Parts = std::vector<std::vector<QPoint>>;

TEST(VectorTileEncoderTest, WritesWhatTheDecoderReadsBackAndLeavesOutWhatTheFormatForbids)
{
    VectorLayer places{"places", 4096, {}};
    // The second point lies outside the 0..4096 extent (x -5, y 4200) and must still come back
    // unchanged, so the encoder does not clip to the extent. The null value under "note" is
    // expected to be dropped, which leaves the keys "name" and "rank".
    places.features.push_back({1, map::GeometryType::Point, {{QPoint(10, 20), QPoint(-5, 4200)}},
                               {{"name", QString("Paris")}, {"rank", qint64(1)}, {"note", map::VectorTileValue()}}});
    // This feature shares both keys and the value rank=1 with the first one, which is why the
    // layer expects 2 keys and 3 values: "Paris", 1 and "Tokyo".
    places.features.push_back({2, map::GeometryType::Point, {{QPoint(30, 40)}}, {{"name", QString("Tokyo")}, {"rank", qint64(1)}}});
    // An extent of 512 here, against 4096 elsewhere, shows that each layer keeps its own extent.
    VectorLayer roads{"roads", 512, {}};
    // Repeated points are left out; a line of one distinct point too.
    roads.features.push_back({std::nullopt, map::GeometryType::LineString,
                              {{QPoint(0, 0), QPoint(0, 0), QPoint(5, 0), QPoint(5, 5)}, {QPoint(7, 7), QPoint(7, 7)}},
                              {{"open", true}, {"width", 2.5}}});
    VectorLayer water{"water", 4096, {}};
    // An exterior ring given counter-clockwise and closed, a hole given clockwise, a hole without area.
    water.features.push_back({3, map::GeometryType::Polygon,
                              {{QPoint(0, 0), QPoint(0, 100), QPoint(100, 100), QPoint(100, 0), QPoint(0, 0)},
                               {QPoint(10, 10), QPoint(20, 10), QPoint(20, 20)},
                               {QPoint(30, 30), QPoint(40, 40), QPoint(50, 50)}},
                              {}});
    // A polygon whose exterior ring has no area is left out whole.
    water.features.push_back({4, map::GeometryType::Polygon, {{QPoint(0, 0), QPoint(1, 1), QPoint(2, 2)}}, {}});
    // The only feature is a line with a single point, which the encoder drops, so this layer has
    // nothing to write.
    const VectorLayer empty{"empty", 4096, {{5, map::GeometryType::LineString, {{QPoint(1, 1)}}, {}}}};

    // The decoder returns nullopt when the bytes do not parse, hence the ASSERT before
    // dereferencing.
    const auto tile = map::decodeVectorTile(encodeVectorTile({places, roads, water, empty}));
    ASSERT_TRUE(tile.has_value());
    ASSERT_EQ(tile->layers.size(), 3u) << "a layer with nothing to write is left out";

    // Surviving layers keep their input order (places, roads, water), with "empty" gone.
    const map::VectorTileLayer& p = tile->layers[0];
    EXPECT_EQ(p.name, "places");
    EXPECT_EQ(p.keys.size(), 2u) << "each key once; the null value left out";
    EXPECT_EQ(p.values.size(), 3u) << "each value once";
    ASSERT_EQ(p.features.size(), 2u);
    EXPECT_EQ(p.features[0].id, 1u);
    // Decoded geometry is a list of parts, each a list of points, so the point feature's two
    // points form one part.
    EXPECT_EQ(p.features[0].geometry, (Parts{{QPoint(10, 20), QPoint(-5, 4200)}}));
    EXPECT_EQ(*p.property(p.features[1], u"name"), map::VectorTileValue(QString("Tokyo")));
    EXPECT_EQ(*p.property(p.features[1], u"rank"), map::VectorTileValue(qint64(1)));
    // A property that was never written comes back as nullptr, not as a null value.
    EXPECT_EQ(p.property(p.features[0], u"note"), nullptr);

    const map::VectorTileLayer& r = tile->layers[1];
    EXPECT_EQ(r.extent, 512u);
    ASSERT_EQ(r.features.size(), 1u);
    // An absent id on input must stay absent rather than become 0.
    EXPECT_FALSE(r.features[0].id.has_value());
    // The repeated (0,0) is removed, and the second part, two copies of (7,7), is dropped
    // entirely.
    EXPECT_EQ(r.features[0].geometry, (Parts{{QPoint(0, 0), QPoint(5, 0), QPoint(5, 5)}}));
    EXPECT_EQ(*r.property(r.features[0], u"open"), map::VectorTileValue(true));
    EXPECT_EQ(*r.property(r.features[0], u"width"), map::VectorTileValue(2.5));

    const map::VectorTileLayer& w = tile->layers[2];
    ASSERT_EQ(w.features.size(), 1u);
    // The closing repeat of (0,0) is removed and the four corners come back in reverse order. The
    // hole is reversed as well. The collinear ring (30,30)-(50,50) has zero area and is omitted,
    // and feature 4 does not appear at all.
    EXPECT_EQ(w.features[0].geometry,
              (Parts{{QPoint(100, 0), QPoint(100, 100), QPoint(0, 100), QPoint(0, 0)},
                     {QPoint(20, 20), QPoint(20, 10), QPoint(10, 10)}}))
        << "the exterior turned clockwise on screen, the hole the other way, the flat hole left out";
}

TEST(LineSimplificationTest, LeavesOutPointsWithinTheToleranceAndKeepsCorners)
{
    // The point (5,0.1) lies 0.1 from the chord (0,0)-(10,0), which is within 0.5, so it goes.
    // (10,0) turns the corner toward (10,10) and stays.
    EXPECT_EQ(simplifyLine(std::vector<QPointF>{{0, 0}, {5, 0.1}, {10, 0}, {10, 10}}, 0.5),
              (std::vector<QPointF>{{0, 0}, {10, 0}, {10, 10}}));
    // The middle point is 2 away from the chord, beyond 0.5, so all three points are kept.
    EXPECT_EQ(simplifyLine(std::vector<QPointF>{{0, 0}, {5, 2}, {10, 0}}, 0.5), (std::vector<QPointF>{{0, 0}, {5, 2}, {10, 0}}));
    // For a ring, the same near-collinear point is removed, and the ring is given and returned
    // without a repeated closing point.
    EXPECT_EQ(simplifyRing(std::vector<QPointF>{{0, 0}, {5, 0.1}, {10, 0}, {10, 10}, {0, 10}}, 0.5),
              (std::vector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    // With a tolerance of 100, ten times the triangle's side, all three points still come back.
    EXPECT_EQ(simplifyRing(std::vector<QPointF>{{0, 0}, {10, 0}, {10, 10}}, 100), (std::vector<QPointF>{{0, 0}, {10, 0}, {10, 10}}))
        << "a triangle stays";
}
