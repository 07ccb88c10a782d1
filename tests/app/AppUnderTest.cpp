/*
 * Sets up a whole-program test run and reaches into it. start() makes a temporary home whose
 * settings, data and cache folders are exported through the XDG variables, then launches the
 * sample backend and points the program's service variables at it. The backend and the folder live
 * in file-level owners until stop() releases them, and backend() hands out the running backend, so
 * start() must come first. The free helpers walk from a scene delegate through its coordinators to
 * the main flow and the map screen. They also launch the program into that screen and zoom in
 * until photo markers appear.
 */
#include "AppUnderTest.h"

#include "SampleBackendProcess.h"

#include "app/AppRouter.h"
#include "app/Launch/LaunchCoordinator.h"
#include "app/SceneDelegate.h"
#include "app/Scenes/Map/ExploreMapVC.h"

#include "kit/Window.h"
#include "map/MapView.h"
#include "ui/Fonts.h"
#include "navigation/Animations.h"
#include "navigation/NavigationController.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace apptest {

namespace {

// Defined here, where the backend's type is complete: an inline member in the header would have
// every program that includes it destroy a type it only declares.
std::unique_ptr<QTemporaryDir> s_home;
std::unique_ptr<testsupport::SampleBackendProcess> s_backend;

} // namespace

void pointTheAppAt(const testsupport::SampleBackendProcess& backend)
{
    // Variables set here are seen only by reads that come after, so this must run before the
    // program builds its services.
    backend.useForAllServices();
    qputenv("YESTERMAP_PLACES_URL", backend.baseUrl().toUtf8());
    qputenv("YESTERMAP_GEOCODER_URL", backend.baseUrl().toUtf8());
    qputenv("YESTERMAP_MAPS_API_KEY", "sample-maps-key");
    qputenv("YESTERMAP_MAP_STYLE_URL", "builtin:basemap");
    nav::setAnimationsEnabled(false);
    // As the program's main does, so that the pictures show the app's own font.
    ui::Fonts::registerFonts();
}

void AppUnderTest::start()
{
    s_home = std::make_unique<QTemporaryDir>();
    // Each variable gets its own subfolder named after it, for instance <temp>/XDG_CONFIG_HOME,
    // created before it is exported.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString path = QDir(s_home->path()).filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        qputenv(name, path.toUtf8());
    }
    s_backend = std::make_unique<testsupport::SampleBackendProcess>();
    pointTheAppAt(*s_backend);
}

// Dereferences the owner without a check, so it is valid only between start() and stop().
testsupport::SampleBackendProcess& AppUnderTest::backend()
{
    return *s_backend;
}

// Ends the backend first, then deletes the temporary folder: the reverse of the order in which
// start() built them.
void AppUnderTest::stop()
{
    s_backend.reset();
    s_home.reset();
}

nav::NavigationController* mainFlow(const app::SceneDelegate& scene)
{
    kit::ViewController* launchRoot = scene.appCoordinator()->initialCoordinator()->rootViewController();
    // qobject_cast yields null while the launch root presents nothing of the navigation controller
    // type, which is how "not yet" is reported.
    return qobject_cast<nav::NavigationController*>(launchRoot->presentedViewController());
}

app::ExploreMapVC* mapScreen(const app::SceneDelegate& scene)
{
    nav::NavigationController* flow = mainFlow(scene);
    return flow ? qobject_cast<app::ExploreMapVC*>(flow->topViewController()) : nullptr;
}

app::ExploreMapVC* launchToMap(app::SceneDelegate& scene, kit::Window& window)
{
    scene.willConnect(&window);
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    // Polls for the map screen for up to 5000 ms; a timeout returns null rather than a
    // half-started screen.
    if (!QTest::qWaitFor([&] { return mapScreen(scene) != nullptr; }, 5000))
        return nullptr;
    return mapScreen(scene);
}

bool closeInOnAFewPhotos(app::ExploreMapVC& screen)
{
    map::CameraOptions close;
    close.zoom = 16;
    screen.map()->setCamera(close);
    const auto photos = screen.viewModel().photosAnnotationManager();
    // Polls for up to 15000 ms for a marker count from 1 to 199; an empty layer, or one with 200
    // or more markers, keeps it waiting.
    return QTest::qWaitFor([&] { return !photos->annotations().empty() && photos->annotations().size() < 200; }, 15000);
}

} // namespace apptest
