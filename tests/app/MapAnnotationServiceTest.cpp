// The marker images: keys, the shared cache, the photo disc's colour and arrow, the grey variant,
// the cluster discs, and drawing away from the main thread.
#include "MarkerTestSupport.h"
#include "UiTestSupport.h"

#include "core/TextWidth.h"
#include "dispatch/SerialQueue.h"
#include "kit/TextMeasurement.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using apptest::cluster;
using apptest::isWhite;
using apptest::makeService;
using apptest::photo;
using apptest::pixelAt;
using core::ShotDirection;
using uitest::near;

namespace {

// The centre of the 19-point marker, in points.
constexpr QPointF kCentre{9.5, 9.5};

class MapAnnotationServiceTest : public ::testing::Test {
protected:
    // Registered once for the whole suite, before any cluster count is measured or drawn.
    static void SetUpTestSuite() { ui::Fonts::registerFonts(); }
};

TEST_F(MapAnnotationServiceTest, PhotoKeysAreMiddleYearAndDirection)
{
    struct Row {
        int yearFrom;
        int yearTo;
        ShotDirection direction;
        const char* key;
    };
    // The key's year is the truncated middle: 1900..1905 gives 3805 / 2 = 1902.5, and 1901..1904
    // gives 1902.5 too, so both rows share "1902_ne". For -5..0 the middle is -2.5, which becomes
    // -2.
    const Row rows[] = {
        {1900, 1905, ShotDirection::northEast, "1902_ne"},
        {1901, 1904, ShotDirection::northEast, "1902_ne"},
        {1913, 1913, ShotDirection::eastSouth, "1913_es"},
        {1940, 1960, ShotDirection::unknown, "1950_unknown"},
        {1750, 1800, ShotDirection::northWest, "1775_nw"},
        {-5, 0, ShotDirection::south, "-2_s"}, // truncated toward zero
        {2147483647, 2147483647, ShotDirection::west, "2147483647_w"}, // no overflow in the sum
    };
    const auto service = makeService();
    for (const Row& row : rows) {
        EXPECT_EQ(service->markerKey(photo(row.yearFrom, row.yearTo, row.direction)), QLatin1String(row.key))
            << row.yearFrom << "-" << row.yearTo;
    }
    // A cluster's key is its count written in decimal.
    EXPECT_EQ(service->clusterMarkerKey(cluster(7)), QStringLiteral("7"));
    EXPECT_EQ(service->clusterMarkerKey(cluster(153)), QStringLiteral("153"));
}

TEST_F(MapAnnotationServiceTest, PhotosWithOneKeyShareOneImage)
{
    const auto service = makeService();
    const kit::Image first = service->photoMarkerImage(photo(1900, 1905, ShotDirection::northEast));
    const kit::Image second = service->photoMarkerImage(photo(1901, 1904, ShotDirection::northEast));
    ASSERT_TRUE(first.hasBitmap());
    // The very same bitmap: the second request drew nothing.
    EXPECT_EQ(second.bitmap().cacheKey(), first.bitmap().cacheKey());
    EXPECT_EQ(second.bitmap().constBits(), first.bitmap().constBits());
    const kit::Image other = service->photoMarkerImage(photo(1900, 1905, ShotDirection::north));
    EXPECT_NE(other.bitmap().cacheKey(), first.bitmap().cacheKey());
}

TEST_F(MapAnnotationServiceTest, PhotoMarkerIsNineteenPointsAtTheDeviceScale)
{
    struct Row {
        qreal scale;
        int pixels;
    };
    // Each bitmap is 19 points times the scale in pixels, while image.size() stays 19 by 19
    // points. A corner sample at 0.2 points must be transparent because the marker is a disc.
    const Row rows[] = {{1, 19}, {2, 38}, {3, 57}, {0, 19} /* not a scale: taken as 1 */};
    for (const Row& row : rows) {
        const kit::Image image = makeService(row.scale)->photoMarkerImage(photo(1900, 1900, ShotDirection::north));
        EXPECT_EQ(image.bitmap().size(), QSize(row.pixels, row.pixels)) << "scale " << row.scale;
        EXPECT_EQ(image.size(), QSizeF(19, 19)) << "scale " << row.scale;
        EXPECT_EQ(pixelAt(image, QPointF(0.2, 0.2)).alpha(), 0) << "corner not transparent at scale " << row.scale;
    }
}

TEST_F(MapAnnotationServiceTest, DiscTakesTheColourOfTheMiddleYear)
{
    struct Row {
        int yearFrom;
        int yearTo;
        QColor colour;
    };
    // 1913 lies exactly halfway between 1826 and 2000. Its colour is the midpoint of the two end
    // colours: (212+222)/2 = 217, (52+205)/2 = 128.5 and (51+113)/2 = 82. The tolerance of 1
    // absorbs the half step in green.
    const Row rows[] = {
        {1750, 1800, QColor(212, 52, 51)},  // 1775, before the range: red
        {2010, 2020, QColor(222, 205, 113)}, // 2015, after it: yellow
        {1913, 1913, QColor(217, 128, 82)},  // the exact middle (green 128.5)
        {1826, 1826, QColor(212, 52, 51)},
        {2000, 2000, QColor(222, 205, 113)},
    };
    const auto service = makeService();
    for (const Row& row : rows) {
        const kit::Image image = service->photoMarkerImage(photo(row.yearFrom, row.yearTo, ShotDirection::unknown));
        const QColor centre = pixelAt(image, kCentre);
        EXPECT_TRUE(near(centre, row.colour, 1))
            << row.yearFrom << "-" << row.yearTo << ": " << centre.name(QColor::HexArgb).toStdString();
    }
}

TEST_F(MapAnnotationServiceTest, UnknownDirectionHasNoArrow)
{
    const auto service = makeService();
    const kit::Image image = service->photoMarkerImage(photo(1913, 1913, ShotDirection::unknown));
    const QColor fill = pixelAt(image, kCentre);
    int differing = 0;
    // Samples every half point inside the disc. The quarter-point offset measures the distance
    // from the middle of each sample cell, and every pixel within 8 points of the centre must
    // match the fill.
    for (qreal y = 2; y < 17; y += 0.5) {
        for (qreal x = 2; x < 17; x += 0.5) {
            if (QLineF(kCentre, QPointF(x + 0.25, y + 0.25)).length() < 8 && !near(pixelAt(image, QPointF(x, y)), fill, 1))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(service->markerKey(photo(1913, 1913, ShotDirection::unknown)).endsWith(QLatin1String("_unknown")));
}

// The arrow points where the photo was shot: its tip lies 2 points from the centre in that
// direction (on screen, y down), and behind the centre the notch shows the disc.
TEST_F(MapAnnotationServiceTest, ArrowPointsInTheDirectionOfTheShot)
{
    // d is 1/√2, so the diagonal directions are unit vectors and 2 * towards lies exactly 2 points
    // from the centre.
    constexpr qreal d = 0.70710678;
    struct Row {
        ShotDirection direction;
        QPointF towards;
    };
    const Row rows[] = {
        {ShotDirection::north, {0, -1}},     {ShotDirection::northEast, {d, -d}}, {ShotDirection::east, {1, 0}},
        {ShotDirection::eastSouth, {d, d}},  {ShotDirection::south, {0, 1}},      {ShotDirection::southWest, {-d, d}},
        {ShotDirection::west, {-1, 0}},      {ShotDirection::northWest, {-d, -d}},
    };
    const auto service = makeService();
    for (const Row& row : rows) {
        // Both the coloured marker and its grey variant must draw the same arrow, each over its
        // own fill.
        for (const bool inactive : {false, true}) {
            const core::Photo p = photo(1913, 1913, row.direction);
            const kit::Image image = inactive ? service->inactivePhotoMarkerImage(p) : service->photoMarkerImage(p);
            const QColor fill = inactive ? ui::Colors::lightGray() : QColor(217, 128, 82);
            const QString name = core::text(row.direction) + (inactive ? QStringLiteral(" grey") : QString());
            // The tip is white, the notch 2.5 points behind the centre shows the fill, and so does
            // the point 5 points behind it.
            EXPECT_TRUE(isWhite(pixelAt(image, kCentre + 2 * row.towards))) << name.toStdString() << ": no tip";
            EXPECT_TRUE(near(pixelAt(image, kCentre - 2.5 * row.towards), fill, 2)) << name.toStdString() << ": no notch";
            // Nothing white on the far side, beyond the arrow's wings.
            EXPECT_TRUE(near(pixelAt(image, kCentre - 5 * row.towards), fill, 2)) << name.toStdString();
        }
    }
}

TEST_F(MapAnnotationServiceTest, InactiveMarkerIsGreyAndLeavesTheCacheAlone)
{
    const auto service = makeService();
    const core::Photo p = photo(1900, 1905, ShotDirection::unknown);
    const kit::Image coloured = service->photoMarkerImage(p);
    const kit::Image grey = service->inactivePhotoMarkerImage(p);
    EXPECT_TRUE(near(pixelAt(grey, kCentre), ui::Colors::lightGray(), 1));
    // Two grey requests give different bitmaps, so grey images are drawn each time and never
    // stored, while the coloured one stays cached.
    EXPECT_NE(grey.bitmap().cacheKey(), coloured.bitmap().cacheKey());
    EXPECT_EQ(service->photoMarkerImage(p).bitmap().cacheKey(), coloured.bitmap().cacheKey());
    EXPECT_NE(service->inactivePhotoMarkerImage(p).bitmap().cacheKey(), grey.bitmap().cacheKey()) << "grey was cached";

    // Asked first for the grey one, the coloured marker is still drawn in its year's colour.
    const core::Photo fresh = photo(1913, 1913, ShotDirection::unknown);
    // Drawing the grey marker first must not leave anything under the coloured key.
    service->inactivePhotoMarkerImage(fresh);
    EXPECT_TRUE(near(pixelAt(service->photoMarkerImage(fresh), kCentre), QColor(217, 128, 82), 1));
}

TEST_F(MapAnnotationServiceTest, ClustersFromOneHundredAndOneGetARing)
{
    struct Row {
        qint64 count;
        bool ringed;
    };
    // 100 is the last count without a ring and 101 the first with one.
    const Row rows[] = {{7, false}, {100, false}, {101, true}, {15000, true}};
    const auto service = makeService();
    for (const Row& row : rows) {
        const kit::Image image = service->clusterMarkerImage(cluster(row.count));
        const qreal side = image.size().width();
        const qreal middle = side / 2;
        // Sampled 5 points below the top edge, inside the outer band: a ringed cluster shows
        // translucentBrown there and an unringed one darkRed.
        const QColor edge = pixelAt(image, QPointF(middle, 5));   // inside the outer 10 points
        const QColor inner = pixelAt(image, QPointF(middle, middle - 8)); // inside the inset disc, above the text
        const std::string name = std::to_string(row.count);
        EXPECT_TRUE(near(edge, row.ringed ? ui::Colors::translucentBrown() : ui::Colors::darkRed(), 3))
            << name << ": edge " << edge.name(QColor::HexArgb).toStdString();
        EXPECT_TRUE(near(inner, ui::Colors::darkRed(), 1)) << name << ": inside " << inner.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(pixelAt(image, QPointF(0.5, 0.5)).alpha(), 0) << name;
        // A row of samples just below the middle must hit white text somewhere between the
        // 10-point margins.
        int white = 0; // the count, in white across the middle
        for (qreal x = 10; x < side - 10; x += 0.5)
            white += isWhite(pixelAt(image, QPointF(x, middle + 1))) ? 1 : 0;
        EXPECT_GT(white, 0) << name << ": no text";
    }
    EXPECT_EQ(service->clusterMarkerKey(cluster(100)), QStringLiteral("100"));
    EXPECT_EQ(service->clusterMarkerKey(cluster(101)), QStringLiteral("101"));
}

TEST_F(MapAnnotationServiceTest, ClusterSideGrowsWithTheDigits)
{
    const QFont font = kit::fontWithSize(QFont(ui::Fonts::familyName()), 13);
    const auto service = makeService();
    qreal previous = 0;
    for (const qint64 count : {7, 42, 100, 1902, 15000, 123456}) {
        const kit::Image image = service->clusterMarkerImage(cluster(count));
        const std::string name = std::to_string(count);
        // The expected side is the count's width at size 13 plus 20 points. The bitmap is expected
        // at twice that, so makeService() with no argument draws at scale 2 here.
        const qreal side = core::width(QString::number(count), 13, font) + 20;
        EXPECT_EQ(image.size(), QSizeF(side, side)) << name;
        EXPECT_EQ(image.bitmap().size(), QSize(int(side * 2), int(side * 2))) << name;
        // Each count in the list has more digits than the one before, so the side must grow
        // strictly.
        EXPECT_GT(side, previous) << name;
        previous = side;
    }
}

TEST_F(MapAnnotationServiceTest, ClusterAndPhotoKeysNeverClash)
{
    const auto service = makeService();
    const kit::Image photoImage = service->photoMarkerImage(photo(1900, 1905, ShotDirection::northEast));
    // Cluster 1902 and the photo key "1902_ne" share the digits, but they must map to different
    // cached images of different sizes.
    const kit::Image clusterImage = service->clusterMarkerImage(cluster(1902));
    EXPECT_NE(clusterImage.bitmap().cacheKey(), photoImage.bitmap().cacheKey());
    EXPECT_NE(clusterImage.size(), photoImage.size());
    // 1902..1902 has the same middle year and direction as 1900..1905, so it returns the cached
    // photo image.
    EXPECT_EQ(service->photoMarkerImage(photo(1902, 1902, ShotDirection::northEast)).bitmap().cacheKey(),
              photoImage.bitmap().cacheKey());
    EXPECT_EQ(service->clusterMarkerImage(cluster(1902)).bitmap().cacheKey(), clusterImage.bitmap().cacheKey());
}

// Each map draws on its own serial queue; several maps draw at once. The pictures match those
// drawn on the main thread.
TEST_F(MapAnnotationServiceTest, DrawsAwayFromTheMainThread)
{
    // Drawn on the main thread; its images are the reference the worker images must equal.
    const auto reference = makeService();
    const QList<core::Photo> photos{photo(1900, 1905, ShotDirection::northEast), photo(1913, 1913, ShotDirection::west),
                                    photo(1700, 1700, ShotDirection::unknown)};
    const QList<qint64> counts{7, 101, 15000};

    struct Drawn {
        QList<QImage> photos;
        QList<QImage> clusters;
        bool onMainThread = true;
    };
    constexpr int kMaps = 4;
    std::vector<std::unique_ptr<dispatch::SerialQueue>> queues;
    // drawn is sized before any work is queued, so no element a worker writes to can move.
    std::vector<Drawn> drawn(kMaps);
    for (int i = 0; i < kMaps; ++i) {
        queues.push_back(std::make_unique<dispatch::SerialQueue>(QStringLiteral("map.%1").arg(i), dispatch::QoS::Utility));
        // i is captured by value because the loop moves on, while drawn and photos are captured by
        // reference and stay alive until the queues are joined.
        queues.back()->async([&, i] {
            const auto service = makeService();
            Drawn& out = drawn[size_t(i)];
            out.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            // Each round shifts the years and the cluster count, filling the cache with distinct
            // keys; round 0 repeats the final photo keys, so those are served from the cache.
            for (int round = 0; round < 20; ++round) { // many images, some from the cache
                for (const core::Photo& p : photos)
                    service->photoMarkerImage(photo(p.yearFrom + round, p.yearTo + round, p.direction));
                service->clusterMarkerImage(cluster(1000 + round));
            }
            for (const core::Photo& p : photos)
                out.photos << service->photoMarkerImage(p).bitmap();
            for (const qint64 count : counts)
                out.clusters << service->clusterMarkerImage(cluster(count)).bitmap();
        });
    }
    queues.clear(); // runs the queued work and joins
    for (int i = 0; i < kMaps; ++i) {
        const Drawn& out = drawn[size_t(i)];
        EXPECT_FALSE(out.onMainThread);
        ASSERT_EQ(out.photos.size(), photos.size());
        ASSERT_EQ(out.clusters.size(), counts.size());
        for (qsizetype k = 0; k < photos.size(); ++k)
            EXPECT_EQ(out.photos[k], reference->photoMarkerImage(photos[k]).bitmap()) << "map " << i << " photo " << k;
        for (qsizetype k = 0; k < counts.size(); ++k)
            EXPECT_EQ(out.clusters[k], reference->clusterMarkerImage(cluster(counts[k])).bitmap()) << "map " << i << " cluster " << counts[k];
    }
}

} // namespace
