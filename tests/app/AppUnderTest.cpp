#include "AppUnderTest.h"

#include "SampleBackendProcess.h"

#include "app/AppRouter.h"
#include "app/Launch/LaunchCoordinator.h"
#include "app/SceneDelegate.h"
#include "app/Scenes/Map/ExploreMapVC.h"

#include "navigation/Animations.h"
#include "navigation/NavigationController.h"

namespace apptest {

void pointTheAppAt(const testsupport::SampleBackendProcess& backend)
{
    backend.useForAllServices();
    qputenv("YESTERMAP_PLACES_URL", backend.baseUrl().toUtf8());
    qputenv("YESTERMAP_GEOCODER_URL", backend.baseUrl().toUtf8());
    qputenv("YESTERMAP_MAP_STYLE_URL", "builtin:basemap");
    nav::setAnimationsEnabled(false);
}

nav::NavigationController* mainFlow(const app::SceneDelegate& scene)
{
    kit::ViewController* launchRoot = scene.appCoordinator()->initialCoordinator()->rootViewController();
    return qobject_cast<nav::NavigationController*>(launchRoot->presentedViewController());
}

app::ExploreMapVC* mapScreen(const app::SceneDelegate& scene)
{
    nav::NavigationController* flow = mainFlow(scene);
    return flow ? qobject_cast<app::ExploreMapVC*>(flow->topViewController()) : nullptr;
}

} // namespace apptest
