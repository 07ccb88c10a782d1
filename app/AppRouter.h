#pragma once

#include <QPointer>

#include <memory>

namespace kit {
class Window;
}

namespace app {

class CoordinatorFabricLayer;
class LaunchCoordinator;

// Puts the launch flow into a window and keeps it for the window's life.
class AppRouter {
public:
    AppRouter(kit::Window& window, std::shared_ptr<CoordinatorFabricLayer> coordinatorsFabric);

    const std::shared_ptr<LaunchCoordinator>& initialCoordinator() const { return m_initialCoordinator; }

private:
    std::shared_ptr<CoordinatorFabricLayer> m_coordinatorsFabric;
    std::shared_ptr<LaunchCoordinator> m_initialCoordinator;
    QPointer<kit::Window> m_window;
};

} // namespace app
