// The desktop program: one top-level window standing in for the device's one scene.
#include "app/SceneDelegate.h"
#include "app/StartupOptions.h"

#include "base/FileSizeSignal.h"
#include "kit/Window.h"
#include "ui/Fonts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    base::ignoreFileSizeSignal();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Yestermap"));
    QCoreApplication::setApplicationName(QStringLiteral("Yestermap"));
    ui::Fonts::registerFonts();

    kit::DeviceProfile::setCurrent(
        app::StartupOptions::read(application.arguments(), QProcessEnvironment::systemEnvironment()).profile);
    kit::Window window;
    window.setWindowTitle(QStringLiteral("Yestermap"));
    app::SceneDelegate scene;
    scene.willConnect(&window);
    return application.exec();
}
