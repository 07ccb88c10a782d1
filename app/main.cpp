// The desktop program: one top-level window standing in for the device's one scene.
#include "app/MemoryBudget.h"
#include "app/SceneDelegate.h"
#include "app/StartupOptions.h"

#include "base/AllocatorPolicy.h"
#include "base/FileSizeSignal.h"
#include "kit/Window.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    // Before any thread exists: the allocator's thresholds, and its arenas, which are set when a
    // thread first allocates.
    base::applyAllocatorPolicy();
    const app::MemoryBudget budget = app::MemoryBudget::standard(QProcessEnvironment::systemEnvironment());
    app::limitAllocator(budget);
    base::ignoreFileSizeSignal();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Yestermap"));
    QCoreApplication::setApplicationName(QStringLiteral("Yestermap"));
    ui::Fonts::registerFonts();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const kit::DeviceProfile profile =
        app::StartupOptions::read(application.arguments(), QProcessEnvironment::systemEnvironment(), available.size())
            .profile;
    kit::DeviceProfile::setCurrent(profile);
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    app::applyMemoryBudget(budget, (QSizeF(profile.windowSize) * ratio).toSize());
    kit::Window window;
    if (!available.isEmpty())
        window.move(available.topLeft());
    window.setWindowTitle(QStringLiteral("Yestermap"));
    app::SceneDelegate scene;
    scene.willConnect(&window);
    return application.exec();
}
