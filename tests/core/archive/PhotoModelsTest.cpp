#include "core/ClusterItem.h"
#include "core/PhotoItem.h"
#include "core/PhotoItemConversion.h"

#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace core;

TEST(ShotDirection, TextsRoundTripAndAreExact)
{
    const struct { ShotDirection direction; const char* text; } cases[] = {
        {ShotDirection::unknown, "unknown"}, {ShotDirection::north, "n"},      {ShotDirection::northEast, "ne"},
        {ShotDirection::east, "e"},          {ShotDirection::eastSouth, "es"}, {ShotDirection::south, "s"},
        {ShotDirection::southWest, "sw"},    {ShotDirection::west, "w"},       {ShotDirection::northWest, "nw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text(c.direction), c.text);
        EXPECT_EQ(shotDirectionFromText(QString::fromLatin1(c.text)), c.direction);
    }
    for (const char* other : {"se", "N", "", " n", "north"})
        EXPECT_FALSE(shotDirectionFromText(QString::fromLatin1(other)).has_value()) << other;
}

TEST(PhotoItem, EqualAndHashedByIdAlone)
{
    PhotoItem a;
    a.id = 5;
    a.title = "One";
    PhotoItem b = a;
    b.title = "Two";
    b.yearFrom = 1900;
    EXPECT_EQ(a, b);
    EXPECT_EQ(QSet<PhotoItem>({a, b}).size(), 1);
    EXPECT_EQ((std::unordered_set<PhotoItem>{a, b}.size()), 1u);
    b.id = 6;
    EXPECT_NE(a, b);
}

TEST(ClusterItem, ZeroSignsAreEqualAndHashAlike)
{
    const ClusterItem a{3, {0.0, 10.0}};
    const ClusterItem b{3, {-0.0, 10.0}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<ClusterItem>{}(a), std::hash<ClusterItem>{}(b));
    EXPECT_NE(a, (ClusterItem{4, {0.0, 10.0}}));
    const ClusterItem nan{1, {std::nan(""), 0}};
    EXPECT_FALSE(nan == nan);
}

TEST(PhotoItemConversion, KeepsExactlyTwoGeoNumbersAndFormsAddresses)
{
    PhotosResponseData::Photo photo;
    photo.cid = 42;
    photo.file = "x/y.jpg";
    photo.year = 1900;
    photo.year2 = 1920;
    photo.title = "Bridge";
    photo.dir = ShotDirection::west;
    photo.geo = {59.9, 30.3};

    auto three = photo;
    three.geo = {59.9, 30.3, 0};
    auto one = photo;
    one.geo = {59.9};
    auto none = photo;
    none.geo = {};

    const auto items = photoItems({three, photo, one, none}, QStringLiteral("http://archive.test"));
    ASSERT_EQ(items.size(), 1);
    const PhotoItem& item = items[0];
    EXPECT_EQ(item.id, 42);
    EXPECT_EQ(item.location, (Coordinate2D{59.9, 30.3}));
    EXPECT_EQ(item.direction, ShotDirection::west);
    EXPECT_EQ(item.file.toString(), "http://archive.test/_p/a/x/y.jpg");
    EXPECT_EQ(item.thumb.toString(), "http://archive.test/_p/h/x/y.jpg");
    EXPECT_EQ(item.title, "Bridge");
    EXPECT_EQ(item.yearFrom, 1900);
    EXPECT_EQ(item.yearTo, 1920);
}

TEST(PhotoItemConversion, ClustersNeedTwoGeoNumbers)
{
    EXPECT_EQ(makeClusterItem({{1.5, 2.5, 9}, 7}), (ClusterItem{7, {1.5, 2.5}}));
    EXPECT_FALSE(makeClusterItem({{1.5}, 7}).has_value());
}
