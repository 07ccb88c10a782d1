#pragma once

namespace app {
class ExploreMapVC;
class SceneDelegate;
} // namespace app

namespace kit {
class Window;
}

namespace nav {
class NavigationController;
}

namespace testsupport {
class SampleBackendProcess;
}

namespace apptest {

// Points every outside service of the program at the running sample backend (the archive, the
// cloud services, the place search and the geocoder), draws maps with the built-in basemap and
// turns the navigation's animations off, for tests that run the whole program.
void pointTheAppAt(const testsupport::SampleBackendProcess& backend);

// The sample backend of a test process that runs the whole program, with the program pointed
// at it (pointTheAppAt) and the user's folders (settings, data, caches) in a temporary folder of
// the process's own, so that the store and the image cache start empty.
class AppUnderTest {
public:
    // From the suite's set-up; the backend runs until stop().
    static void start();
    static void stop();
    static testsupport::SampleBackendProcess& backend();
};

// The main flow's navigation controller once the launch screen has given way to it, else null.
nav::NavigationController* mainFlow(const app::SceneDelegate& scene);
// The map screen at the root of the main flow, else null.
app::ExploreMapVC* mapScreen(const app::SceneDelegate& scene);
// Starts the program in `window` through `scene` and waits for the map screen: null when the
// window is not shown or the map does not come within 5 s.
app::ExploreMapVC* launchToMap(app::SceneDelegate& scene, kit::Window& window);
// Zooms the map screen in on a small area (zoom 16) and waits until it shows a few photo
// markers (fewer than 200, few enough to subscribe to): false when they do not come within 15 s.
bool closeInOnAFewPhotos(app::ExploreMapVC& screen);

} // namespace apptest
