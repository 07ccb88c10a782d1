// The program in one process, offscreen, against the sample backend: launch screen, the map with
// the archive's markers, a subscription, and pictures of each under the test output folder.
#include "AppUnderTest.h"
#include "MarkerTestSupport.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/AppRouter.h"
#include "app/Launch/LaunchCoordinator.h"
#include "app/Main/MainCoordinator.h"
#include "app/SceneDelegate.h"
#include "app/Scenes/Map/ExploreMapVC.h"

#include "kit/Button.h"
#include "kit/DeviceProfile.h"
#include "kit/Label.h"
#include "kit/Window.h"
#include "map/MapView.h"
#include "navigation/NavigationController.h"
#include "ui/Components/AlertView.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Compared exactly with the QRgb pixels of the launch screenshot, alpha included. Any change to
// the launch background colour must be made here too.
constexpr QRgb kNearBlack = 0xFF181E24;

// The marker's pixel is drawn from its own image: the window's pixel at the marker's centre
// matches the image's centre pixel where that is opaque.
void expectMarkerDrawn(const QImage& shot, const map::PointAnnotation& annotation, const map::MapView& map,
                       const char* what)
{
    // Converting to ARGB32 lets pixelColor report a real alpha whatever format the marker bitmap
    // was stored in.
    const QImage image = annotation.image.displayBitmap().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull()) << what;
    const QColor own = image.pixelColor(image.width() / 2, image.height() / 2);
    ASSERT_EQ(own.alpha(), 255) << what << ": the marker's centre is not opaque";
    // viewPoint gives the coordinate in the map's own widget coordinates, and mapTo moves it into
    // window coordinates, which are the coordinates window.grab() uses.
    const QPointF point = map.mapTo(map.window(), map.transform().viewPoint(annotation.coordinate).toPoint());
    const qreal ratio = shot.devicePixelRatio();
    // The grab is in device pixels, so the logical point is scaled by the ratio. With a ratio of
    // 2, the point (100, 50) reads pixel (200, 100).
    const QColor shown = shot.pixelColor(QPoint(int(point.x() * ratio), int(point.y() * ratio)));
    // A tolerance of 24 lets small colour differences from scaling or blending pass while still
    // catching a missing marker.
    EXPECT_TRUE(uitest::near(shown, own, 24)) << what << ": shows " << shown.name().toStdString() << " where the marker has "
                                              << own.name().toStdString();
}

// One backend for the process: the services are configured once per process, with its addresses.
class AppStartTest : public ::testing::TestWithParam<const char*> {
public:
    static void SetUpTestSuite()
    {
        // The temporary config directory is exported before the backend and the app start, so the
        // rating prompt counters start empty on every run.
        s_settings = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", s_settings->path().toUtf8()); // the rating prompt's counters
        s_backend = std::make_unique<testsupport::SampleBackendProcess>();
        apptest::pointTheAppAt(*s_backend);
    }
    // Only the backend is stopped here. s_settings and the XDG_CONFIG_HOME value that points at it
    // stay in place until the process exits.
    static void TearDownTestSuite() { s_backend.reset(); }

protected:
    static std::unique_ptr<QTemporaryDir> s_settings;
    static std::unique_ptr<testsupport::SampleBackendProcess> s_backend;
};

std::unique_ptr<QTemporaryDir> AppStartTest::s_settings;
std::unique_ptr<testsupport::SampleBackendProcess> AppStartTest::s_backend;

TEST_P(AppStartTest, LaunchScreenThenTheMapWithMarkersAndASubscription)
{
    const QString profileName = QString::fromLatin1(GetParam());
    ASSERT_TRUE(s_backend->isRunning());

    const kit::DeviceProfile previous = kit::DeviceProfile::current();
    kit::DeviceProfile::setCurrent(*kit::DeviceProfile::named(profileName));
    kit::Window window;
    app::SceneDelegate scene;
    // Connecting the scene to the window is what starts the launch flow. Everything timed from
    // here on follows it.
    scene.willConnect(&window);
    // The destructor restores the previous device profile on every exit path, including the early
    // return of a failed ASSERT.
    struct RestoreProfile {
        kit::DeviceProfile profile;
        ~RestoreProfile() { kit::DeviceProfile::setCurrent(profile); }
    } restore{previous};
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The launch screen: near-black, and nothing else.
    QTest::qWait(100);
    // At 100 ms the launch screen must still be showing and the map must not exist yet.
    ASSERT_EQ(apptest::mapScreen(scene), nullptr) << "the map came before its second";
    const QImage launch = window.grab().toImage();
    launch.save(testsupport::outputDir() + QStringLiteral("/app-launch-%1.png").arg(profileName));
    EXPECT_EQ(launch.pixel(launch.width() / 2, launch.height() / 2), kNearBlack);
    // A point 4 pixels in from the bottom-left corner checks that the launch colour fills the
    // whole window and not only its centre.
    EXPECT_EQ(launch.pixel(4, launch.height() - 4), kNearBlack);

    // A second later, the map over St Petersburg.
    ASSERT_TRUE(QTest::qWaitFor([&] { return apptest::mapScreen(scene) != nullptr; }, 5000));
    // The map must appear between 1000 and 2500 ms after launch. The lower bound is the launch
    // screen's full second.
    EXPECT_GE(sinceLaunch.elapsed(), 1000);
    EXPECT_LT(sinceLaunch.elapsed(), 2500);
    app::ExploreMapVC* screen = apptest::mapScreen(scene);
    map::MapView* map = screen->map();
    // The camera must start within 0.1 degrees of the expected latitude and longitude.
    EXPECT_NEAR(map->cameraState().center.latitude, 59.94, 0.1);
    EXPECT_NEAR(map->cameraState().center.longitude, 30.31, 0.1);

    // The archive's markers.
    auto photos = screen->viewModel().photosAnnotationManager();
    auto clusters = screen->viewModel().clustersAnnotationManager();
    // Both annotation managers must have at least one marker within 15 s. The failure message
    // reports how many each one has.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !photos->annotations().empty() && !clusters->annotations().empty(); },
                                15000))
        << "photos " << photos->annotations().size() << ", clusters " << clusters->annotations().size();
    const qint64 firstMarkers = sinceLaunch.elapsed();
    // Records the time in the gtest result output, and the printf shows it in the console.
    RecordProperty("start_to_first_markers_ms", int(firstMarkers));
    std::printf("start to first markers: %lld ms (the launch screen holds 1000 ms of it)\n",
                static_cast<long long>(firstMarkers));
    // The 300 ms pause gives the markers time to be painted before the screenshot is taken.
    QTest::qWait(300);
    const QImage shot = window.grab().toImage();
    shot.save(testsupport::outputDir() + QStringLiteral("/app-map-%1.png").arg(profileName));
    const auto photoList = photos->annotations();
    const auto clusterList = clusters->annotations();
    // Each kind's list is given to isolatedAnnotation together with every marker of both kinds.
    std::vector<map::PointAnnotation> all = photoList;
    all.insert(all.end(), clusterList.begin(), clusterList.end());
    const map::PointAnnotation* photo = apptest::isolatedAnnotation(photoList, all, *map);
    const map::PointAnnotation* cluster = apptest::isolatedAnnotation(clusterList, all, *map);
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(cluster, nullptr);
    expectMarkerDrawn(shot, *photo, *map, "photo marker");
    expectMarkerDrawn(shot, *cluster, *map, "cluster marker");

    // Subscribing to a small area succeeds with its toast in the screen.
    map::CameraOptions close;
    // Zoom 16 narrows the view until fewer than 200 markers remain, so the subscription covers a
    // small area.
    close.zoom = 16;
    map->setCamera(close);
    ASSERT_TRUE(QTest::qWaitFor([&] { return photos->annotations().size() + clusters->annotations().size() < 200; },
                                10000));
    QTest::mouseClick(screen->subscribeButton(), Qt::LeftButton, {}, screen->subscribeButton()->rect().center());
    const QString success = QStringLiteral("You have successfully subscribed to updates on this location");
    // Polls the banners under the screen's view for the exact success text, for up to 15 s.
    const bool toastShown = QTest::qWaitFor(
        [&] {
            for (const ui::AlertView* banner : uitest::banners(screen->view()))
                if (banner->label()->text() == success)
                    return true;
            return false;
        },
        15000);
    EXPECT_TRUE(toastShown);
    // The subscribed screenshot is taken only when the toast was found, after 600 ms so it has
    // appeared fully.
    if (toastShown) {
        QTest::qWait(600);
        window.grab().save(testsupport::outputDir() + QStringLiteral("/app-subscribed-%1.png").arg(profileName));
    }
}

// Each test runs once for "phone" and once for "tablet". The same name is used in the screenshot
// file names.
INSTANTIATE_TEST_SUITE_P(Profiles, AppStartTest, ::testing::Values("phone", "tablet"));

} // namespace
