#pragma once

namespace app {
class ExploreMapVC;
class SceneDelegate;
} // namespace app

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

// The main flow's navigation controller once the launch screen has given way to it, else null.
nav::NavigationController* mainFlow(const app::SceneDelegate& scene);
// The map screen at the root of the main flow, else null.
app::ExploreMapVC* mapScreen(const app::SceneDelegate& scene);

} // namespace apptest
