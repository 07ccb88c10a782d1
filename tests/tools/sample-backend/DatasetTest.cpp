/*
 * Tests the generated Dataset: how varied and repeatable the default archive is, and whether
 * Dataset::find over a polygon and a year range returns exactly what a plain scan of all photos
 * returns. The scan is the reference: a photo matches when its year span overlaps the range and
 * the polygon holds it at its own longitude or one full turn east or west. Results are compared as
 * cid lists, so order counts too, including for boxes that cross or exceed the ±180 longitude
 * line.
 */
#include "samplebackend/Dataset.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <map>

using namespace samplebackend;

namespace {

Polygon box(double minLng, double minLat, double maxLng, double maxLat)
{
    // The corner order is the client's: top right, top left, bottom left, bottom right, then the
    // first corner again; longitude comes first.
    return Polygon({{maxLng, maxLat}, {minLng, maxLat}, {minLng, minLat}, {maxLng, minLat}, {maxLng, maxLat}});
}

// The same search without any index.
std::vector<int> bruteForce(const Dataset& dataset, const Polygon& polygon, int yearFrom, int yearTo)
{
    std::vector<int> cids;
    // The spans overlap when the photo starts no later than yearTo and ends no earlier than
    // yearFrom; for example, 1905–1915 matches the single year 1912.
    for (const ArchivePhoto& photo : dataset.photos())
        if (photo.year <= yearTo && photo.year2 >= yearFrom
            && (polygon.contains(photo.lng, photo.lat) || polygon.contains(photo.lng + 360, photo.lat)
                || polygon.contains(photo.lng - 360, photo.lat)))
            cids.push_back(photo.cid);
    return cids;
}

std::vector<int> cidsOf(const std::vector<const ArchivePhoto*>& photos)
{
    std::vector<int> cids;
    for (const ArchivePhoto* photo : photos)
        cids.push_back(photo->cid);
    return cids;
}

} // namespace

TEST(DatasetTest, GeneratedPhotosCoverEveryKindOfValue)
{
    const Dataset dataset;
    const auto& photos = dataset.photos();
    ASSERT_EQ(photos.size(), static_cast<std::size_t>(Dataset::defaultPhotoCount));

    QSet<int> cids;
    QSet<QString> files;
    std::map<QString, int> directions;
    int missingDir = 0, before1826 = 0, after2000 = 0, spans = 0, nonAscii = 0;
    for (const ArchivePhoto& photo : photos) {
        cids.insert(photo.cid);
        files.insert(photo.file);
        EXPECT_TRUE(photo.file.endsWith(".jpg"));
        EXPECT_EQ(photo.file.count('/'), 2) << photo.file.toStdString();
        EXPECT_GE(photo.year2, photo.year);
        EXPECT_LE(photo.year2 - photo.year, 20);
        EXPECT_FALSE(photo.title.isEmpty());
        EXPECT_TRUE(photo.lat >= -90 && photo.lat <= 90 && photo.lng >= -180 && photo.lng <= 180);
        // dir is optional: each text is counted, and so is its absence.
        photo.dir ? ++directions[*photo.dir] : ++missingDir;
        before1826 += photo.year < 1826;
        after2000 += photo.year > 2000;
        spans += photo.year2 > photo.year;
        // A title counts once if any of its characters lies beyond ASCII.
        nonAscii += std::any_of(photo.title.begin(), photo.title.end(), [](QChar c) { return c.unicode() > 127; });
    }
    // The sets drop duplicates, so equal sizes prove that cids and file names are unique.
    EXPECT_EQ(cids.size(), static_cast<qsizetype>(photos.size()));
    EXPECT_EQ(files.size(), static_cast<qsizetype>(photos.size()));
    for (const char* text : {"n", "ne", "e", "es", "s", "sw", "w", "nw", "unknown"})
        EXPECT_GT(directions[text], 100) << text;
    EXPECT_EQ(directions.size(), 9u); // no other texts
    EXPECT_GT(missingDir, 100);
    EXPECT_GT(before1826, 100);
    EXPECT_GT(after2000, 100);
    EXPECT_GT(spans, 1000);
    EXPECT_GT(nonAscii, 10);
    EXPECT_TRUE(std::is_sorted(photos.begin(), photos.end(), [](const auto& a, const auto& b) { return a.cid < b.cid; }));

    // Same count, same data; a file name finds its photo.
    const Dataset again;
    EXPECT_EQ(again.photos()[12345].file, photos[12345].file);
    EXPECT_EQ(again.photos()[12345].title, photos[12345].title);
    ASSERT_NE(dataset.findByFile(photos[77].file), nullptr);
    EXPECT_EQ(dataset.findByFile(photos[77].file)->cid, photos[77].cid);
    // An unknown name gives nullptr instead of a photo.
    EXPECT_EQ(dataset.findByFile("x/y/z.jpg"), nullptr);
}

TEST(DatasetTest, FindAgreesWithAPlainScan)
{
    const Dataset dataset;
    struct Case {
        const char* name;
        Polygon polygon;
        int yearFrom;
        int yearTo;
    };
    // "more than one turn" spans 800 degrees, so a photo matches at several shifts yet must appear
    // only once.
    const Case cases[] = {
        {"central Saint Petersburg", box(30.3, 59.9, 30.4, 59.95), 1826, 2000},
        {"Saint Petersburg, 1900s", box(30.0, 59.7, 30.6, 60.1), 1900, 1909},
        {"one year", box(30.0, 59.7, 30.6, 60.1), 1912, 1912},
        {"Paris from above", box(-10, 40, 20, 55), 1700, 2100},
        {"the whole world", box(-180, -90, 180, 90), 1826, 2000},
        {"past the antimeridian", box(100, -90, 300, 90), 1826, 2000},
        {"more than one turn", box(-400, -100, 400, 100), 1826, 2000},
        {"triangle over Moscow", Polygon({{37.4, 55.6}, {37.8, 55.6}, {37.6, 55.9}, {37.4, 55.6}}), 1826, 2000},
        {"no years", box(30.0, 59.7, 30.6, 60.1), 1700, 1750},
        {"empty sea", box(-40, -40, -39, -39), 1826, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = cidsOf(dataset.find(c.polygon, c.yearFrom, c.yearTo));
        EXPECT_EQ(found, bruteForce(dataset, c.polygon, c.yearFrom, c.yearTo));
    }
    // A world box with years 0–3000 must return every photo.
    EXPECT_EQ(dataset.find(box(-180, -90, 180, 90), 0, 3000).size(), dataset.photos().size());
    EXPECT_GT(dataset.find(box(30.3, 59.9, 30.4, 59.95), 1826, 2000).size(), 500u);
    EXPECT_TRUE(dataset.find(box(30.0, 59.7, 30.6, 60.1), 1700, 1750).empty());
}

TEST(DatasetTest, BoxAcrossTheAntimeridianFindsPhotosOnBothSides)
{
    const Dataset dataset(std::vector<ArchivePhoto>{
        {1, "a/a/1.jpg", 1900, 1900, "East", QString("n"), 10.0, 179.5},
        {2, "a/a/2.jpg", 1900, 1900, "West", QString("n"), 10.0, -179.5},
        {3, "a/a/3.jpg", 1900, 1900, "Far", QString("n"), 10.0, 170.0},
    });
    // 181 reaches past the line, so photo 2 at -179.5 matches as 180.5; photo 3 at 170 lies
    // outside the 179 edge.
    EXPECT_EQ(cidsOf(dataset.find(box(179, 9, 181, 11), 1826, 2000)), (std::vector<int>{1, 2}));
    // The same box mirrored: photo 1 at 179.5 matches as -180.5.
    EXPECT_EQ(cidsOf(dataset.find(box(-181, 9, -179, 11), 1826, 2000)), (std::vector<int>{1, 2}));
}
