#pragma once

#include <memory>

namespace kit {
class Window;
}

namespace app {

class AppRouter;
class CoordinatorFabricLayer;
class ModulesFabricLayer;

// One scene of the desktop app: a top-level window with the app's flows in it.
class SceneDelegate {
public:
    SceneDelegate();
    ~SceneDelegate();

    // Puts the launch flow into `window`, replacing any earlier flow. Nothing without a window.
    void willConnect(kit::Window* window);

    kit::Window* window() const { return m_window; }
    AppRouter* appCoordinator() const { return m_appCoordinator.get(); }

private:
    std::shared_ptr<ModulesFabricLayer> modulesFabricLayer();
    std::shared_ptr<CoordinatorFabricLayer> coordinatorFabricLayer();

    std::shared_ptr<ModulesFabricLayer> m_modulesFabricLayer;
    std::shared_ptr<CoordinatorFabricLayer> m_coordinatorFabricLayer;
    std::unique_ptr<AppRouter> m_appCoordinator;
    kit::Window* m_window = nullptr;
};

} // namespace app
