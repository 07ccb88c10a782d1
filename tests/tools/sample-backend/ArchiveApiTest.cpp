/*
 * Tests the archive API in process. PhotosQuery::parse turns the client's params text into a zoom,
 * a localWork flag, a polygon and a year range, or into an error whose localized text is matched
 * against expected words. Polygon answers inside tests, and clusterPhotos groups photos into cells
 * whose size depends on the zoom. ArchiveApi::answer puts it all together into a JSON reply that
 * holds either "result" or "message". Each table of cases runs under SCOPED_TRACE, so a failure
 * names its case.
 */
#include "samplebackend/ArchiveApi.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace samplebackend;

namespace {

// The params text that the client writes for zoom 12 over central Saint Petersburg.
const QString clientExample =
    R"({"z":12,"localWork":false, "geometry":{"type":"Polygon", "coordinates":[[[30.4, 59.95], [30.3, 59.95], [30.3, 59.9], [30.4, 59.9], [30.4, 59.95]]]},"year":1826,"year2":2000})";

// File and title are fixed text around the cid, so a cid alone identifies a photo in the
// assertions; the default years 1900–1900 fall inside the client's 1826–2000 range.
ArchivePhoto photoAt(int cid, double lat, double lng, int year = 1900, int year2 = 1900)
{
    return ArchivePhoto{cid, QString("t/t/%1.jpg").arg(cid), year, year2, QString("Photo %1").arg(cid), QString("n"), lat, lng};
}

} // namespace

TEST(PhotosQueryTest, ReadsTheClientsParamsText)
{
    const auto query = PhotosQuery::parse(clientExample.toUtf8());
    // ASSERT ends the test before a failed result is dereferenced, and the streamed text shows the
    // parser's own message.
    ASSERT_TRUE(query) << query.error().localizedDescription().toStdString();
    EXPECT_EQ(query->zoom, 12);
    EXPECT_FALSE(query->localWork);
    EXPECT_EQ(query->year, 1826);
    EXPECT_EQ(query->year2, 2000);
    // Four corners plus the closing repeat of the first, in the order the client writes them.
    ASSERT_EQ(query->polygon.ring().size(), 5u);
    // GeoPoint keeps the JSON position order, so longitude comes first.
    EXPECT_EQ(query->polygon.ring()[1], (GeoPoint{30.3, 59.95}));
    EXPECT_TRUE(query->polygon.isAxisAlignedBox());
    // The bounding box comes from the ring's extremes: the smallest latitude is 59.9 and the
    // largest longitude is 30.4.
    EXPECT_DOUBLE_EQ(query->polygon.boundingBox().minLat, 59.9);
    EXPECT_DOUBLE_EQ(query->polygon.boundingBox().maxLng, 30.4);

    // Exponent form and whole values as the client's number formatting writes them.
    const auto tiny = PhotosQuery::parse(
        R"({"z":17,"localWork":true, "geometry":{"type":"Polygon", "coordinates":[[[30.0, 5e-05], [-1.5, 5e-05], [-1.5, -2.0], [30.0, -2.0], [30.0, 5e-05]]]},"year":1900,"year2":1900})");
    // Both forms are accepted as plain numbers, 5e-05 as well as -2.0.
    ASSERT_TRUE(tiny) << tiny.error().localizedDescription().toStdString();
    EXPECT_TRUE(tiny->localWork);
    // 5e-05 is the largest latitude in that ring, so the value survives the exponent form exactly.
    EXPECT_DOUBLE_EQ(tiny->polygon.boundingBox().maxLat, 5e-05);
}

TEST(PhotosQueryTest, RejectsMalformedParamsWithAClearText)
{
    struct Case {
        const char* name;
        QString params;
        const char* expectedWords;
    };
    // The given text becomes the whole content of "coordinates", so "" gives an empty array and
    // two rings separated by a comma give two entries.
    auto withRing = [](const QString& ring) {
        return R"({"z":12,"localWork":false, "geometry":{"type":"Polygon", "coordinates":[)" + ring + R"(]},"year":1826,"year2":2000})";
    };
    // The text is taken by value, so clientExample stays unchanged for the next case.
    auto replace = [](QString text, const QString& from, const QString& to) { return text.replace(from, to); };
    // "zoom huge" fails the whole-number check before the range check. For 1e999 the expected text
    // is the JSON error, so an overflowing number is refused before any coordinate range check.
    // "year after year2" raises year to 2001, one past year2.
    const Case cases[] = {
        {"not JSON", "{\"z\":12,", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"array", "[1,2]", "JSON object"},
        {"zoom missing", replace(clientExample, "\"z\":12,", ""), "\"z\" is missing"},
        {"zoom text", replace(clientExample, "\"z\":12", "\"z\":\"12\""), "\"z\" must be a whole number"},
        {"zoom fraction", replace(clientExample, "\"z\":12", "\"z\":12.5"), "\"z\" must be a whole number"},
        {"zoom negative", replace(clientExample, "\"z\":12", "\"z\":-1"), "between 0 and 20"},
        {"zoom too big", replace(clientExample, "\"z\":12", "\"z\":21"), "between 0 and 20"},
        {"zoom huge", replace(clientExample, "\"z\":12", "\"z\":1e300"), "whole number"},
        {"localWork missing", replace(clientExample, "\"localWork\":false,", ""), "\"localWork\" is missing"},
        {"localWork text", replace(clientExample, "\"localWork\":false", "\"localWork\":\"false\""), "true or false"},
        {"geometry missing", R"({"z":12,"localWork":false,"year":1826,"year2":2000})", "\"geometry\" is missing"},
        {"geometry text", replace(clientExample, R"({"type":"Polygon", "coordinates":[[[30.4, 59.95], [30.3, 59.95], [30.3, 59.9], [30.4, 59.9], [30.4, 59.95]]]})", "\"box\""), "GeoJSON object"},
        {"not a polygon", replace(clientExample, "\"Polygon\"", "\"LineString\""), "type \"Polygon\""},
        {"no rings", withRing(""), "exactly one ring"},
        {"two rings", withRing("[[0, 0], [1, 0], [1, 1], [0, 0]], [[0, 0], [1, 0], [1, 1], [0, 0]]"), "exactly one ring"},
        {"three positions", withRing("[[0, 0], [1, 0], [0, 0]]"), "at least 4 positions"},
        {"ring not closed", withRing("[[0, 0], [1, 0], [1, 1], [0, 1], [0, 0.5]]"), "not closed"},
        {"position with three numbers", withRing("[[0, 0, 0], [1, 0], [1, 1], [0, 0]]"), "[longitude, latitude]"},
        {"position with text", withRing("[[0, 0], [\"1\", 0], [1, 1], [0, 0]]"), "[longitude, latitude]"},
        {"position null", withRing("[[0, 0], null, [1, 1], [0, 0]]"), "[longitude, latitude]"},
        {"infinite coordinate", withRing("[[0, 0], [1e999, 0], [1, 1], [0, 0]]"), "not valid JSON"},
        {"coordinate out of range", withRing("[[0, 0], [1000, 0], [1, 1], [0, 0]]"), "out of range"},
        {"year missing", replace(clientExample, "\"year\":1826,", ""), "\"year\" is missing"},
        {"year2 null", replace(clientExample, "\"year2\":2000", "\"year2\":null"), "\"year2\" must be a whole number"},
        {"year after year2", replace(clientExample, "\"year\":1826", "\"year\":2001"), "must not be after"},
    };
    // Messages are matched by contained words, so the parser may add more text around them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto query = PhotosQuery::parse(c.params.toUtf8());
        // A success here would make error() invalid, so the case stops at this assertion.
        ASSERT_FALSE(query);
        EXPECT_TRUE(query.error().localizedDescription().contains(QLatin1String(c.expectedWords)))
            << query.error().localizedDescription().toStdString();
    }
}

TEST(PolygonTest, InsideTestFollowsTheShape)
{
    const Polygon triangle({{0, 0}, {10, 0}, {0, 10}, {0, 0}});
    EXPECT_FALSE(triangle.isAxisAlignedBox());
    // (2, 2) lies below the hypotenuse x + y = 10, while (8, 8) gives 16, which is past it.
    EXPECT_TRUE(triangle.contains(2, 2));
    EXPECT_FALSE(triangle.contains(8, 8)); // inside the bounding box, outside the triangle
    // -1 lies left of the edge at longitude 0.
    EXPECT_FALSE(triangle.contains(-1, 1));

    const Polygon box({{30.4, 59.95}, {30.3, 59.95}, {30.3, 59.9}, {30.4, 59.9}, {30.4, 59.95}});
    EXPECT_TRUE(box.isAxisAlignedBox());
    EXPECT_TRUE(box.contains(30.3, 59.9)); // edges and corners belong to a box
    EXPECT_TRUE(box.contains(30.4, 59.95));
    // 30.41 is just past the largest longitude, 30.4.
    EXPECT_FALSE(box.contains(30.41, 59.92));

    // A ring drawn back and forth along one edge holds nothing.
    const Polygon line({{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}});
    // Five positions enclosing no area are not taken for a box.
    EXPECT_FALSE(line.isAxisAlignedBox());
    // Unlike a box's edges, a point on this ring's edge is outside.
    EXPECT_FALSE(line.contains(0.5, 0));
}

TEST(ClusteringTest, CrowdedCellsBecomeClustersAtTheirMeanPosition)
{
    // Zoom 10: cells of 90/1024 degrees (about 0.088).
    const double cell = ClusteringRules::cellDegrees(10);
    ASSERT_DOUBLE_EQ(cell, 90.0 / 1024.0);
    std::vector<ArchivePhoto> photos;
    // Latitudes run from 0.01 to 0.05 above a cell line, all below the cell size of about 0.088,
    // so the five photos share one cell.
    for (int i = 0; i < 5; ++i) // five in one cell: a cluster
        photos.push_back(photoAt(10 + i, 10 * cell + 0.01 * (i + 1), 20 * cell + 0.01));
    for (int i = 0; i < 4; ++i) // four in another: they stay photos
        photos.push_back(photoAt(30 + i, 12 * cell + 0.01, 22 * cell + 0.01 * (i + 1)));
    std::vector<const ArchivePhoto*> input;
    // The input is reversed, so the ascending order checked below comes from clusterPhotos and not
    // from the input.
    for (auto it = photos.rbegin(); it != photos.rend(); ++it)
        input.push_back(&*it);

    // The results point into `photos`, which must outlive `grouped`.
    const ClusteredPhotos grouped = clusterPhotos(input, 10);
    ASSERT_EQ(grouped.clusters.size(), 1u);
    EXPECT_EQ(grouped.clusters[0].count, 5);
    // The mean of the offsets 0.01 through 0.05 is 0.03.
    EXPECT_NEAR(grouped.clusters[0].lat, 10 * cell + 0.03, 1e-6);
    EXPECT_NEAR(grouped.clusters[0].lng, 20 * cell + 0.01, 1e-6);
    ASSERT_EQ(grouped.photos.size(), 4u);
    for (std::size_t i = 0; i < grouped.photos.size(); ++i)
        EXPECT_EQ(grouped.photos[i]->cid, 30 + static_cast<int>(i)); // ascending cid

    // From zoom 17 on nothing is clustered.
    const ClusteredPhotos close = clusterPhotos(input, 17);
    EXPECT_TRUE(close.clusters.empty());
    // 5 + 4: every input photo comes back uncclustered.
    EXPECT_EQ(close.photos.size(), 9u);

    // The photo cap keeps the lowest cids.
    const ClusteredPhotos capped = clusterPhotos(input, 18, {.maxPhotos = 3});
    ASSERT_EQ(capped.photos.size(), 3u);
    EXPECT_EQ(capped.photos[0]->cid, 10);
    EXPECT_EQ(capped.photos[2]->cid, 12);
}

TEST(ArchiveApiTest, AnswersRequestsAndExplainsBadOnes)
{
    // Photos 1 and 2 lie inside the client's box (longitude 30.3–30.4, latitude 59.9–59.95), and
    // photo 2's 1950–1960 overlaps 1826–2000; photo 3 lies far outside.
    const Dataset dataset(std::vector<ArchivePhoto>{photoAt(1, 59.92, 30.35), photoAt(2, 59.93, 30.36, 1950, 1960),
                                                    photoAt(3, 55.75, 37.61)});
    const ArchiveApi api(dataset);

    const QJsonObject reply = api.answer(QString("photo.getByBounds"), clientExample);
    ASSERT_TRUE(reply.contains("result")) << QJsonDocument(reply).toJson().toStdString();
    EXPECT_FALSE(reply.contains("message"));
    const QJsonArray photos = reply["result"]["photos"].toArray();
    // Photo 3 is left out, and the other two come back as photos in cid order.
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos[0]["cid"].toInt(), 1);
    EXPECT_EQ(photos[1]["cid"].toInt(), 2);
    // "clusters" is an array even when nothing clustered.
    EXPECT_TRUE(reply["result"]["clusters"].isArray());

    struct Case {
        const char* name;
        std::optional<QString> method;
        std::optional<QString> params;
        const char* expectedWords;
    };
    // A missing method and an empty one give the same message. Method names are matched
    // case-sensitively. A params parse error is passed through as the message.
    const Case cases[] = {
        {"no method", std::nullopt, clientExample, "\"method\" parameter is missing"},
        {"empty method", QString(), clientExample, "\"method\" parameter is missing"},
        {"unknown method", QString("photo.giveMeAll"), clientExample, "Unknown method \"photo.giveMeAll\""},
        {"method in other case", QString("Photo.GetByBounds"), clientExample, "Unknown method"},
        {"no params", QString("photo.getByBounds"), std::nullopt, "\"params\" parameter is missing"},
        {"params not JSON", QString("photo.getByBounds"), QString("z=12"), "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject bad = api.answer(c.method, c.params);
        // An error reply carries only "message", never "result".
        EXPECT_FALSE(bad.contains("result"));
        EXPECT_TRUE(bad["message"].toString().contains(QLatin1String(c.expectedWords))) << bad["message"].toString().toStdString();
    }
}
