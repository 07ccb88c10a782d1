/*
 * Checks map::parseGeoJson in three ways. It confirms which GeoJSON inputs give a collection with
 * a given number of features and points, and which fail with GeoJsonInvalid or GeoJsonTooLarge. It
 * confirms that GeoJsonLimits caps the number of points and bytes. It confirms that coordinates
 * are projected onto a unit square.
 */
#include "map/Errors.h"
#include "map/GeoJson.h"
#include "map/Mercator.h"

#include <gtest/gtest.h>

#include <optional>

using map::ErrorCode;

TEST(GeoJsonTest, ReadsGeometriesAndRefusesMalformedData)
{
    // When error is set, parsing must fail with that code; otherwise features and points are the
    // expected counts.
    struct Row {
        const char* name;
        QByteArray data;
        std::optional<ErrorCode> error;
        int features;
        qint64 points;
    };
    // Points are counted including the closing point of each ring: the polygon with a hole has 5 +
    // 4 = 9 points, and the multipolygon has 4 + 4 = 8. A feature with a null geometry adds
    // nothing. The members of a geometry collection count as separate features: 2 features with 1
    // + 2 = 3 points.
    const Row rows[] = {
        {"point", R"({"type":"Point","coordinates":[30,60]})", {}, 1, 1},
        {"line", R"({"type":"LineString","coordinates":[[0,0],[1,1],[2,0]]})", {}, 1, 3},
        {"polygon with hole",
         R"({"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]],[[2,2],[2,4],[4,4],[2,2]]]})", {}, 1, 9},
        {"multipolygon", R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,0],[1,1],[0,0]]],[[[5,5],[6,5],[6,6],[5,5]]]]})", {}, 1, 8},
        {"feature collection",
         R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"a":1},"geometry":{"type":"Point","coordinates":[1,2]}},{"type":"Feature","geometry":null}]})",
         {}, 1, 1},
        {"geometry collection", R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1,2]},{"type":"MultiLineString","coordinates":[[[0,0],[1,1]]]}]})", {}, 2, 3},
        {"not JSON", "{", ErrorCode::GeoJsonInvalid, 0, 0},
        {"unknown type", R"({"type":"Circle","coordinates":[0,0]})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"text coordinate", R"({"type":"Point","coordinates":["0","0"]})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"line of one point", R"({"type":"LineString","coordinates":[[0,0]]})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"ring of three points", R"({"type":"Polygon","coordinates":[[[0,0],[1,1],[0,0]]]})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"features not a list", R"({"type":"FeatureCollection","features":{}})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"nested geometry collections", R"({"type":"GeometryCollection","geometries":[{"type":"GeometryCollection","geometries":[]}]})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"NaN, which JSON has no word for", R"({"type":"Point","coordinates":[NaN,0]})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"Infinity, which JSON has no word for", R"({"type":"Point","coordinates":[0,-Infinity]})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"a number beyond the doubles", R"({"type":"Point","coordinates":[1e400,0]})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"a null coordinate", R"({"type":"Point","coordinates":[null,0]})", ErrorCode::GeoJsonInvalid, 0, 0},
        {"hostile nesting", QByteArray(5000, '[') + QByteArray(5000, ']'), ErrorCode::GeoJsonTooLarge, 0, 0},
    };
    // Brackets nested 5000 deep are refused as GeoJsonTooLarge rather than GeoJsonInvalid. A
    // failing row stops after its code check, since the collection holds no value.
    for (const auto& row : rows) {
        const auto collection = map::parseGeoJson(row.data);
        if (row.error) {
            ASSERT_FALSE(collection.has_value()) << row.name;
            EXPECT_EQ(collection.error().code(), int(*row.error)) << row.name;
            continue;
        }
        ASSERT_TRUE(collection.has_value()) << row.name;
        EXPECT_EQ(int(collection->features.size()), row.features) << row.name;
        EXPECT_EQ(collection->pointCount, row.points) << row.name;
    }
}

TEST(GeoJsonTest, LimitsBoundFeaturesAndPoints)
{
    // Builds a MultiPoint of exactly 1000 points. With maxPoints at 999 it is refused and at 1000
    // it is accepted, so the limit includes its own value.
    QByteArray many = R"({"type":"MultiPoint","coordinates":[)";
    for (int i = 0; i < 1000; ++i)
        many += (i ? "," : "") + QByteArray("[1,2]");
    many += "]}";
    map::GeoJsonLimits limits;
    limits.maxPoints = 999;
    EXPECT_EQ(map::parseGeoJson(many, limits).error().code(), int(ErrorCode::GeoJsonTooLarge));
    limits.maxPoints = 1000;
    EXPECT_TRUE(map::parseGeoJson(many, limits).has_value());
    // With maxPoints left at 1000, a byte cap one below the input's length is enough on its own to
    // refuse it.
    limits.maxBytes = many.size() - 1;
    EXPECT_EQ(map::parseGeoJson(many, limits).error().code(), int(ErrorCode::GeoJsonTooLarge));
}

TEST(GeoJsonTest, PlacesGeometryOnTheUnitSquare)
{
    // The three points span the projection's whole square. Longitude -180 at latitude
    // 85.0511287798066 lands on (0,0), and (0,0) lands on (0.5,0.5). The line's bounds therefore
    // come out 1 wide and 1 high.
    const auto collection = map::parseGeoJson(QByteArray(R"({"type":"LineString","coordinates":[[-180,85.0511287798066],[0,0],[180,-85.0511287798066]]})"));
    ASSERT_TRUE(collection.has_value());
    const auto& feature = collection->features.at(0);
    EXPECT_EQ(feature.kind, map::Feature::Kind::Line);
    EXPECT_NEAR(feature.parts[0][0].x(), 0, 1e-9);
    EXPECT_NEAR(feature.parts[0][0].y(), 0, 1e-9);
    EXPECT_NEAR(feature.parts[0][1].x(), 0.5, 1e-9);
    EXPECT_NEAR(feature.parts[0][1].y(), 0.5, 1e-9);
    EXPECT_NEAR(feature.bounds.width(), 1, 1e-9);
    EXPECT_NEAR(feature.bounds.height(), 1, 1e-9);
}
