// The program over the sample backend's vector map style (its own vector tiles of land, coast,
// borders and places), as `scripts/run.sh --vector` starts it: the map screen shows the
// style's land and sea from the vector tiles and the name of a city, with the built-in basemap
// drawn under the fetched style. The picture lands under the test output folder.
#include "AppUnderTest.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"

#include "app/SceneDelegate.h"
#include "app/Scenes/Map/ExploreMapVC.h"
#include "kit/Window.h"
#include "map/MapView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sample style's colours at zoom 8 and above.
const QColor kVectorLand(0xf4, 0xf1, 0xea);
const QColor kVectorSea(0xa8, 0xcf, 0xe0);
const QColor kSightText(0x7a, 0x52, 0x30);

bool near(QColor actual, QColor expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

class VectorMapAppTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        apptest::AppUnderTest::start();
        qputenv("YESTERMAP_MAP_STYLE_URL", apptest::AppUnderTest::backend().url("/map/vector/style.json").toString().toUtf8());
    }
    static void TearDownTestSuite() { apptest::AppUnderTest::stop(); }
};

} // namespace

TEST_F(VectorMapAppTest, TheMapScreenShowsTheVectorStylesLandSeaAndCityNames)
{
    kit::Window window;
    app::SceneDelegate scene;
    app::ExploreMapVC* screen = apptest::launchToMap(scene, window);
    ASSERT_NE(screen, nullptr);
    map::MapView* map = screen->map();
    const auto share = [](const QImage& shot, QColor colour) {
        int count = 0;
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2)
                count += near(shot.pixelColor(x, y), colour, 2);
        }
        return double(count) / ((shot.width() / 2) * (shot.height() / 2));
    };

    // New York at zoom 9: the style's sea (the Atlantic, the Hudson) and land (its own shades,
    // not the built-in basemap's) between the markers.
    map->setCamera({.center = map::LatLng{40.7128, -74.0060}, .zoom = 9});
    QImage shot;
    bool shown = QTest::qWaitFor(
        [&] {
            shot = window.grab().toImage();
            return share(shot, kVectorSea) > 0.05 && share(shot, kVectorLand) > 0.05;
        },
        20000);
    shot.save(testsupport::outputDir() + QStringLiteral("/app-map-vector.png"));
    EXPECT_TRUE(shown) << "sea " << share(shot, kVectorSea) << ", land " << share(shot, kVectorLand);

    // Times Square at zoom 15: its name, in the style's brown for sights, around its point.
    const map::LatLng sight{40.7580, -73.9855};
    map->setCamera({.center = sight, .zoom = 15});
    int text = 0;
    shown = QTest::qWaitFor(
        [&] {
            shot = window.grab().toImage();
            const QPointF point = map->mapTo(map->window(), map->transform().viewPoint(sight).toPoint());
            const qreal ratio = shot.devicePixelRatio();
            text = 0;
            for (int dy = -12; dy <= 12; ++dy) {
                for (int dx = -60; dx <= 60; ++dx)
                    text += near(shot.pixelColor(QPoint(int((point.x() + dx) * ratio), int((point.y() + dy) * ratio))), kSightText, 24);
            }
            return text > 30;
        },
        20000);
    shot.save(testsupport::outputDir() + QStringLiteral("/app-map-vector-label.png"));
    EXPECT_TRUE(shown) << "text pixels " << text;
    EXPECT_GT(map->renderedTileCount(), 0);

    // The style's source carries an attribution: its "©" button, in the map's bottom-right
    // corner, opens it.
    ASSERT_FALSE(map->attributions().isEmpty());
    const QImage closed = window.grab().toImage();
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(map->width() - 19, map->height() - 19));
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->isShowingAttributions(); }, 2000));
    QTest::qWait(100);
    shot = window.grab().toImage();
    shot.save(testsupport::outputDir() + QStringLiteral("/app-map-vector-attribution.png"));
    // The panel's white box above the button.
    const auto whiteAbove = [&](const QImage& image) {
        int white = 0;
        const QPoint corner = map->mapTo(map->window(), QPoint(map->width() - 30, map->height() - 40));
        for (int y = corner.y() - 30; y < corner.y(); ++y) {
            for (int x = corner.x() - 60; x < corner.x(); ++x)
                white += near(image.pixelColor(QPoint(x, y) * image.devicePixelRatio()), Qt::white, 8);
        }
        return white;
    };
    EXPECT_GT(whiteAbove(shot), whiteAbove(closed) + 150);
}
