// St Petersburg at zoom 12 as the map screen shows it: the archive stand-in's photos and clusters
// for the visible box, drawn with the real marker images over the built-in basemap.
#include "MarkerTestSupport.h"
#include "UiTestSupport.h"

#include "core/NetworkService.h"
#include "core/PhotosProviderService.h"
#include "map/MapView.h"
#include "reactive/DisposeBag.h"
#include "reactive/skip.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"

#include "SampleBackendProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

using map::LatLng;
using map::MapView;
using map::PointAnnotation;
using namespace std::chrono_literals;

namespace {

constexpr qreal kScale = 2;
constexpr double kMapZoom = 12;
// The map asks the archive one and a half levels deeper than it shows.
constexpr double kRequestZoom = kMapZoom + 1.5;
// The built-in style's land fill and its sea background.
const QColor kLand(0xf1, 0xee, 0xe6);
const QColor kSea(0xa9, 0xcb, 0xd9);
// Spots of Neva Bay, the eastern end of the Gulf of Finland, west of the city.
constexpr LatLng kGulf[] = {{59.945, 30.163}, {59.935, 30.160}, {59.925, 30.160}, {59.955, 30.165}, {59.94, 30.158}};

struct Placed {
    PointAnnotation annotation;
    QPointF point; // in the view, in points
};

// `top` with its alpha laid over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom)
{
    const auto mix = [a = top.alphaF()](int upper, int lower) { return int(std::lround(upper * a + lower * (1 - a))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

QColor pixelAt(const QImage& frame, QPointF point)
{
    return frame.pixelColor((point * frame.devicePixelRatio()).toPoint());
}

// Paints until every tile of the view is drawn.
QImage settledFrame(MapView& view)
{
    QImage frame(view.size() * kScale, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(kScale);
    for (int attempt = 0; attempt < 100; ++attempt) {
        view.render(&frame);
        if (view.lastFrameComplete())
            break;
        testsupport::spin(50ms);
    }
    EXPECT_TRUE(view.lastFrameComplete()) << "the basemap never finished drawing";
    return frame;
}

// The square an annotation's image covers in the view.
QRectF coverOf(const Placed& placed)
{
    const QSizeF size = placed.annotation.image.size();
    return QRectF(placed.point - QPointF(size.width() / 2, size.height() / 2), size);
}

// True when `point` lies under none of the markers from `first` on in drawing order (photos
// first, clusters above them).
bool uncovered(QPointF point, const std::vector<Placed>& drawOrder, std::size_t first = 0)
{
    for (std::size_t i = first; i < drawOrder.size(); ++i) {
        if (coverOf(drawOrder[i]).adjusted(-1, -1, 1, 1).contains(point))
            return false;
    }
    return true;
}

// True when `point` lies under no marker but `self`.
bool clearOfOthers(QPointF point, const std::vector<Placed>& drawOrder, std::size_t self)
{
    for (std::size_t i = 0; i < drawOrder.size(); ++i) {
        if (i != self && coverOf(drawOrder[i]).adjusted(-1, -1, 1, 1).contains(point))
            return false;
    }
    return true;
}

// A spot on the disc clear of the direction arrow: five points behind its tip, or the centre
// when there is no arrow.
QPointF discSpot(QPointF centre, core::ShotDirection direction)
{
    static constexpr std::pair<core::ShotDirection, double> kDegrees[] = {
        {core::ShotDirection::north, 0},      {core::ShotDirection::northEast, 45}, {core::ShotDirection::east, 90},
        {core::ShotDirection::eastSouth, 135}, {core::ShotDirection::south, 180},   {core::ShotDirection::southWest, 225},
        {core::ShotDirection::west, 270},     {core::ShotDirection::northWest, 315},
    };
    for (const auto& [known, degrees] : kDegrees) {
        if (known == direction) {
            const double radians = degrees * std::numbers::pi / 180;
            return centre - 5 * QPointF(std::sin(radians), -std::cos(radians));
        }
    }
    return centre;
}

class MapPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::Fonts::registerFonts(); }
    void TearDown() override { qunsetenv("YESTERMAP_ARCHIVE_URL"); }
};

TEST_F(MapPictureTest, StPetersburgAtZoomTwelveWithArchiveMarkers)
{
    QStandardPaths::setTestModeEnabled(true);
    // Dense enough that some clusters pass a hundred photos and get their ring.
    testsupport::SampleBackendProcess backend({"--photos", "900000"});
    ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
    qputenv("YESTERMAP_ARCHIVE_URL", backend.baseUrl().toUtf8());

    MapView view({.styleAddress = QStringLiteral("builtin:basemap"),
                  .camera = {.center = LatLng{59.94, 30.19}, .zoom = kMapZoom}});
    view.resize(390, 844);
    // The screen shows the map before it asks for markers; until then the view has no size.
    settledFrame(view);
    const map::CoordinateBounds visible = view.coordinateBounds(QRectF(QPointF(), view.size()));
    const auto provider = std::make_shared<core::PhotosProviderService>(std::make_shared<core::NetworkService>());
    std::optional<QList<core::Photo>> photos;
    std::optional<QList<core::Cluster>> clusters;
    std::optional<base::Error> failure;
    rx::DisposeBag bag;
    // Both lists replay their empty start; the reply replaces them, clusters last.
    (provider->visiblePhotos() | rx::skip(1)).subscribe([&](const QList<core::Photo>& list) { photos = list; }).disposed(bag);
    (provider->visibleClusters() | rx::skip(1)).subscribe([&](const QList<core::Cluster>& list) { clusters = list; }).disposed(bag);
    provider->error().subscribe([&](const base::Error& error) { failure = error; }).disposed(bag);
    provider->loadPhotos(visible.northeast.latitude, visible.northeast.longitude, visible.southwest.latitude,
                         visible.southwest.longitude, kRequestZoom);
    ASSERT_TRUE(testsupport::waitUntil([&] { return clusters.has_value() || failure.has_value(); }, 20s));
    ASSERT_FALSE(failure) << failure->localizedDescription().toStdString();
    ASSERT_TRUE(photos);
    ASSERT_FALSE(photos->isEmpty()) << "the archive has no photos in view";
    ASSERT_FALSE(clusters->isEmpty()) << "the archive has no clusters in view";

    const auto markers = apptest::makeService(kScale);
    std::vector<Placed> drawOrder;
    std::vector<PointAnnotation> photoAnnotations, clusterAnnotations;
    for (const core::Photo& photo : *photos) {
        const LatLng at{photo.location.latitude, photo.location.longitude};
        PointAnnotation annotation{.id = QString::number(photo.id), .coordinate = at,
                                   .imageName = markers->markerKey(photo), .image = markers->photoMarkerImage(photo)};
        drawOrder.push_back({annotation, view.transform().viewPoint(at)});
        photoAnnotations.push_back(std::move(annotation));
    }
    for (const core::Cluster& cluster : *clusters) {
        const LatLng at{cluster.location.latitude, cluster.location.longitude};
        PointAnnotation annotation{.id = QStringLiteral("c%1").arg(clusterAnnotations.size()), .coordinate = at,
                                   .imageName = markers->clusterMarkerKey(cluster),
                                   .image = markers->clusterMarkerImage(cluster)};
        drawOrder.push_back({annotation, view.transform().viewPoint(at)});
        clusterAnnotations.push_back(std::move(annotation));
    }
    view.makePointAnnotationManager(QStringLiteral("photos"))->setAnnotations(photoAnnotations);
    view.makePointAnnotationManager(QStringLiteral("clusters"))->setAnnotations(clusterAnnotations);

    const QImage frame = settledFrame(view);
    ASSERT_TRUE(frame.save(QDir(testsupport::outputDir()).filePath("map-st-petersburg-z12.png")));
    // The view less the scale bar at the top and the buttons in the bottom corners.
    const QRectF inside = QRectF(QPointF(), view.size()).adjusted(2, 30, -2, -45);

    // Each photo in view and under no later marker shows its year's colour.
    int photosSeen = 0;
    for (std::size_t i = 0; i < std::size_t(photos->size()); ++i) {
        const core::Photo& photo = (*photos)[qsizetype(i)];
        const QPointF spot = discSpot(drawOrder[i].point, photo.direction);
        if (!inside.contains(spot) || !uncovered(spot, drawOrder, i + 1))
            continue;
        const QColor expected = ui::Colors::colorForYear((qint64(photo.yearFrom) + photo.yearTo) / 2, 1826, 2000);
        const QColor seen = pixelAt(frame, spot);
        EXPECT_TRUE(uitest::near(seen, expected, 8))
            << "photo " << photo.id << " at " << spot.x() << "," << spot.y() << ": " << seen.name().toStdString()
            << " instead of " << expected.name().toStdString();
        ++photosSeen;
    }
    EXPECT_GT(photosSeen, 0) << "no photo marker lies clear of the others";

    // Each cluster in view shows the dark red disc; from 101 photos on, the translucent ring around it.
    int clustersSeen = 0, ringsSeen = 0;
    for (std::size_t i = std::size_t(photos->size()); i < drawOrder.size(); ++i) {
        const core::Cluster& cluster = (*clusters)[qsizetype(i - std::size_t(photos->size()))];
        const QRectF cover = coverOf(drawOrder[i]);
        // Just inside the disc's left edge (the count's text is in the middle).
        const QPointF disc = QPointF(cover.left() + (cluster.count >= 101 ? 12 : 3), cover.center().y());
        if (!inside.contains(disc) || !uncovered(disc, drawOrder, i + 1))
            continue;
        const QColor red = pixelAt(frame, disc);
        EXPECT_TRUE(uitest::near(red, ui::Colors::darkRed(), 8))
            << "cluster of " << cluster.count << ": " << red.name().toStdString();
        ++clustersSeen;
        if (cluster.count >= 101) {
            const QPointF ring(cover.left() + 5, cover.center().y());
            // Translucent: nothing may lie below it either.
            if (!inside.contains(ring) || !clearOfOthers(ring, drawOrder, i))
                continue;
            // The translucent brown over the basemap's land or sea.
            const QColor seen = pixelAt(frame, ring);
            EXPECT_TRUE(uitest::near(seen, over(ui::Colors::translucentBrown(), kLand), 8)
                        || uitest::near(seen, over(ui::Colors::translucentBrown(), kSea), 8))
                << "ring of " << cluster.count << ": " << seen.name().toStdString();
            ++ringsSeen;
        }
    }
    EXPECT_GT(clustersSeen, 0) << "no cluster marker lies clear of the others";
    EXPECT_TRUE(std::ranges::any_of(*clusters, [](const core::Cluster& c) { return c.count >= 101; }))
        << "no cluster of more than a hundred photos";
    EXPECT_GT(ringsSeen, 0) << "no ringed cluster lies clear of the others";

    // The gulf's water west of the city, and land on a spot no marker covers.
    int gulfSeen = 0;
    for (const LatLng& spot : kGulf) {
        const QPointF gulf = view.transform().viewPoint(spot);
        ASSERT_TRUE(inside.contains(gulf)) << spot.latitude << "," << spot.longitude;
        if (!uncovered(gulf, drawOrder))
            continue;
        EXPECT_TRUE(uitest::near(pixelAt(frame, gulf), kSea, 6)) << pixelAt(frame, gulf).name().toStdString();
        ++gulfSeen;
    }
    EXPECT_GT(gulfSeen, 0) << "markers cover every spot of the gulf";
    std::optional<QPointF> land;
    for (qreal y = inside.top(); y < inside.bottom() && !land; y += 7) {
        for (qreal x = view.width() / 2.0; x < inside.right() && !land; x += 7) {
            if (uncovered(QPointF(x, y), drawOrder) && uitest::near(pixelAt(frame, {x, y}), kLand, 6))
                land = QPointF(x, y);
        }
    }
    EXPECT_TRUE(land.has_value()) << "no land east of the centre";
}

} // namespace
