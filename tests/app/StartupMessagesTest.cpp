// What a person starting the program reads: the program run with settings that cannot work and
// no position source names each of them once on standard error, and says nothing of the kind
// when all is well; subscribing while the push gateway cannot be reached says why in a toast.
#include "AppUnderTest.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"

#include "app/SceneDelegate.h"
#include "app/Scenes/Map/ExploreMapVC.h"

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Window.h"
#include "map/MapView.h"
#include "ui/Components/AlertView.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The program's standard error over its first `duration`, run offscreen with `settings` (the
// test's own YESTERMAP_ variables are left out), a home of its own and no system bus, so that
// no position service is found on any machine.
QString standardErrorOfARun(const QMap<QString, QString>& settings, std::chrono::milliseconds duration)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("YESTERMAP_")))
            environment.remove(name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/system_bus_socket"));
    for (const char* folder : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(folder), home.filePath(QString::fromLatin1(folder)));
    for (auto [name, value] : settings.asKeyValueRange())
        environment.insert(name, value);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(YM_APP_PATH), {});
    if (!program.waitForStarted(10000))
        return QStringLiteral("the program did not start: ") + program.errorString();
    QTest::qWait(int(duration.count()));
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return QString::fromLocal8Bit(program.readAllStandardError());
}

int linesWith(const QString& output, const QString& text)
{
    int n = 0;
    for (const QString& line : output.split(u'\n'))
        n += line.contains(text) ? 1 : 0;
    return n;
}

TEST(StartupMessagesTest, EachSettingThatCannotWorkIsNamedOnceAtStart)
{
    const QString nowhere = testsupport::closedLoopbackAddress();
    const QString output = standardErrorOfARun(
        {
            {"YESTERMAP_ARCHIVE_URL", nowhere},
            {"YESTERMAP_DATABASE_URL", nowhere},
            {"YESTERMAP_FUNCTIONS_URL", nowhere + "/functions"},
            {"YESTERMAP_PUSH_GATEWAY_URL", nowhere + "/push"},
            {"YESTERMAP_PLACES_URL", nowhere},
            {"YESTERMAP_GEOCODER_URL", nowhere},
            {"YESTERMAP_MAP_STYLE_URL", "/nonexistent/yestermap/style.json"},
        },
        // The launch screen's second, the map, and three registration attempts (1 s and 2 s apart).
        5s);
    const QString lines[] = {
        "settings: the maps key is empty",
        "settings: the functions address \"" + nowhere + "/functions\" has no {name}",
        "Map style /nonexistent/yestermap/style.json: The map file could not be opened.",
        "push: could not register with the push gateway " + nowhere +
            "/push: Could not connect to the server. Retrying with growing pauses; further failures are not logged.",
        "location: no position source (",
    };
    for (const QString& line : lines)
        EXPECT_EQ(linesWith(output, line), 1) << line.toStdString() << "\n--- standard error:\n" << output.toStdString();
    EXPECT_EQ(linesWith(output, "settings: the document database"), 0) << output.toStdString();
}

TEST(StartupMessagesTest, UsableSettingsAndAPositionSourceAreNotComplainedAbout)
{
    testsupport::SampleBackendProcess backend;
    ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
    const QString base = backend.baseUrl();
    const QString output = standardErrorOfARun(
        {
            {"YESTERMAP_ARCHIVE_URL", base},
            {"YESTERMAP_DATABASE_URL", base},
            {"YESTERMAP_FUNCTIONS_URL", base + "/{project}/{region}/{name}"},
            {"YESTERMAP_PUSH_GATEWAY_URL", base + "/push"},
            {"YESTERMAP_PLACES_URL", base},
            {"YESTERMAP_GEOCODER_URL", base},
            {"YESTERMAP_MAPS_API_KEY", "sample-maps-key"},
            {"YESTERMAP_MAP_STYLE_URL", "builtin:basemap"},
            {"YESTERMAP_NMEA_LOG", YM_LOCATION_TEST_DATA "/walk.nmea"},
        },
        3s);
    for (const char* text : {"settings:", "Map style", "push: could not register", "location: no position source"})
        EXPECT_EQ(linesWith(output, QString::fromLatin1(text)), 0) << text << "\n--- standard error:\n" << output.toStdString();
}

// The texts of the toasts anywhere in `window` (failures show over the whole window).
QStringList toasts(const QWidget& window)
{
    QStringList texts;
    for (const ui::AlertView* banner : window.findChildren<ui::AlertView*>())
        texts.append(banner->label()->text());
    return texts;
}

// In this process the backend is the sample backend, but its push gateway cannot be reached.
TEST(StartupMessagesTest, SubscribingWhileThePushGatewayCannotBeReachedSaysWhy)
{
    apptest::AppUnderTest::start();
    ASSERT_TRUE(apptest::AppUnderTest::backend().isRunning());
    qputenv("YESTERMAP_PUSH_GATEWAY_URL", (testsupport::closedLoopbackAddress() + QStringLiteral("/push")).toUtf8());
    kit::Window window;
    app::SceneDelegate scene;
    app::ExploreMapVC* screen = apptest::launchToMap(scene, window);
    ASSERT_NE(screen, nullptr);

    ASSERT_TRUE(apptest::closeInOnAFewPhotos(*screen));
    QTest::mouseClick(screen->subscribeButton(), Qt::LeftButton, {}, screen->subscribeButton()->rect().center());
    const QString why = QStringLiteral(
        "Push notifications are not available. Could not register with the push gateway: Could not connect to the server.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return toasts(window).contains(why); }, 15000)) << toasts(window).join(" | ").toStdString();
    EXPECT_FALSE(toasts(window).contains(QStringLiteral("Push notifications are prohibited. Change the settings ")));
    apptest::AppUnderTest::stop();
}

} // namespace
