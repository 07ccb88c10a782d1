// The desktop program: one top-level window standing in for the device's one scene.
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
    base::applyAllocatorPolicy();
    base::ignoreFileSizeSignal();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Yestermap"));
    QCoreApplication::setApplicationName(QStringLiteral("Yestermap"));
    ui::Fonts::registerFonts();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    kit::DeviceProfile::setCurrent(
        app::StartupOptions::read(application.arguments(), QProcessEnvironment::systemEnvironment(), available.size())
            .profile);
    kit::Window window;
    if (!available.isEmpty())
        window.move(available.topLeft());
    window.setWindowTitle(QStringLiteral("Yestermap"));
    app::SceneDelegate scene;
    scene.willConnect(&window);
    return application.exec();
}
