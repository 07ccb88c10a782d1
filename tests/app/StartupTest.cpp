/*
 * Checks the startup pieces without launching the whole program: how StartupOptions turns
 * arguments, environment and screen area into an idiom and window size, which registrations in the
 * shared container give one instance and which a fresh one, that the location provider replays a
 * log named in the environment, the one-line messages SettingsCheck writes, the rating thresholds
 * and the launch view model's delayed route. The container and location tests register the core
 * services again and read the one app-wide container; the launch test configures the backend app
 * only when no default app exists yet.
 */
#include "app/DefaultCoordinatorContainer.h"
#include "app/DefaultCoreContainer.h"
#include "app/DefaultViewModelContainer.h"
#include "app/Launch/LaunchScreenViewModelImpl.h"
#include "app/Scenes/Map/MapAnnotationLayer.h"
#include "app/ServicesConfiguration.h"
#include "app/SettingsCheck.h"
#include "app/StartupOptions.h"

#include "backend/App.h"
#include "core/NetworkLayer.h"
#include "core/Push/PushProcessorLayer.h"
#include "core/SettingsProviderLayer.h"
#include "map/LocationProvider.h"
#include "map/QtLocationProvider.h"
#include "navigation/Router.h"
#include "reactive/DisposeBag.h"

#include "MessageCapture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// An argument wins over the environment and an explicit idiom wins over the size, a wide size
// alone makes a tablet (1024x768) and a narrow one a phone (420x900), and unreadable values
// ("--size=huge", "watch") are dropped, so the phone's 390x844 applies.
TEST(StartupOptionsTest, IdiomAndWindowSizeFromArgumentsOrEnvironment)
{
    struct Case {
        const char* name;
        QStringList arguments;
        QString idiom;
        QString size;
        kit::Idiom expectedIdiom;
        QSize expectedSize;
    } cases[] = {
        {"nothing: phone", {}, {}, {}, kit::Idiom::phone, QSize(390, 844)},
        {"--tablet", {"yestermap", "--tablet"}, {}, {}, kit::Idiom::tablet, QSize(820, 1180)},
        {"environment tablet", {}, "tablet", {}, kit::Idiom::tablet, QSize(820, 1180)},
        {"argument beats environment", {"yestermap", "--phone"}, "tablet", {}, kit::Idiom::phone, QSize(390, 844)},
        {"wide size: tablet", {"yestermap", "--size=1024x768"}, {}, {}, kit::Idiom::tablet, QSize(1024, 768)},
        {"narrow size: phone", {}, {}, "420x900", kit::Idiom::phone, QSize(420, 900)},
        {"idiom beats size", {"yestermap", "--phone", "--size=1024x768"}, {}, {}, kit::Idiom::phone, QSize(1024, 768)},
        {"unreadable ones left out", {"yestermap", "--size=huge"}, "watch", {}, kit::Idiom::phone, QSize(390, 844)},
    };
    // A fresh, empty environment for each case; an empty string in the case means the variable is
    // not set at all.
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        if (!c.idiom.isEmpty())
            environment.insert(QStringLiteral("YESTERMAP_IDIOM"), c.idiom);
        if (!c.size.isEmpty())
            environment.insert(QStringLiteral("YESTERMAP_WINDOW_SIZE"), c.size);
        const auto options = app::StartupOptions::read(c.arguments, environment);
        EXPECT_EQ(options.profile.idiom, c.expectedIdiom) << c.name;
        EXPECT_EQ(options.profile.windowSize, c.expectedSize) << c.name;
    }
}

// The size is shrunk to the available area one side at a time, while the idiom comes from the size
// asked for: a tablet's 820x1180 on a 1280x1024 area becomes 820x1024, and "--size=700x900" still
// gives a tablet although the fitted 500x800 is narrower. An empty QSize stands for no screen and
// leaves the size as asked.
TEST(StartupOptionsTest, TheWindowFitsTheScreensAvailableArea)
{
    struct Case {
        const char* name;
        QStringList arguments;
        QSize available;
        kit::Idiom expectedIdiom;
        QSize expectedSize;
    } cases[] = {
        {"tablet on a 1024-high screen keeps its width", {"yestermap", "--tablet"}, QSize(1280, 1024), kit::Idiom::tablet,
         QSize(820, 1024)},
        {"tablet on a wide screen", {"yestermap", "--tablet"}, QSize(2560, 1400), kit::Idiom::tablet, QSize(820, 1180)},
        {"phone fits a 1024-high screen as it is", {}, QSize(1280, 1024), kit::Idiom::phone, QSize(390, 844)},
        {"phone on a 768-high screen", {}, QSize(1366, 768), kit::Idiom::phone, QSize(390, 768)},
        {"phone on a smaller screen than itself", {"yestermap", "--phone"}, QSize(360, 640), kit::Idiom::phone,
         QSize(360, 640)},
        {"size wider and taller than the screen", {"yestermap", "--size=1920x1200"}, QSize(1280, 1024),
         kit::Idiom::tablet, QSize(1280, 1024)},
        {"size that fits", {"yestermap", "--size=1024x768"}, QSize(1280, 1024), kit::Idiom::tablet, QSize(1024, 768)},
        {"the idiom follows the size asked for", {"yestermap", "--size=700x900"}, QSize(500, 800), kit::Idiom::tablet,
         QSize(500, 800)},
        {"no screen: as asked", {"yestermap", "--tablet"}, QSize(), kit::Idiom::tablet, QSize(820, 1180)},
    };
    for (const Case& c : cases) {
        const auto options = app::StartupOptions::read(c.arguments, QProcessEnvironment(), c.available);
        EXPECT_EQ(options.profile.idiom, c.expectedIdiom) << c.name;
        EXPECT_EQ(options.profile.windowSize, c.expectedSize) << c.name;
    }
}

TEST(DefaultCoreContainerTest, ScopesOfTheRegistrations)
{
    // Registering again first, so the test sees these registrations whatever earlier tests in this
    // process did.
    app::DefaultCoreContainer::registerCoreServices();
    di::Container& container = app::DefaultCoreContainer::container();
    // Equal pointers make the push processor one shared instance; the inequalities below show
    // settings, network and annotation layer are made anew on each resolve.
    EXPECT_EQ(container.resolve<core::PushProcessorLayer>(), container.resolve<core::PushProcessorLayer>());
    EXPECT_NE(container.resolve<core::SettingsProviderLayer>(), container.resolve<core::SettingsProviderLayer>());
    EXPECT_NE(container.resolve<core::NetworkLayer>(), container.resolve<core::NetworkLayer>());
    EXPECT_NE(container.resolve<app::MapAnnotationLayer>(), container.resolve<app::MapAnnotationLayer>());
    EXPECT_TRUE(container.resolve<map::LocationProvider>());
}

TEST(DefaultCoreContainerTest, TheMapsLocationProviderFollowsTheReplayedLogAskingForAFixEverySecond)
{
    // The variable is read when the provider is made, so it is set before registering and
    // resolving, and the old value (or its absence, told apart by isNull) is put back before any
    // ASSERT can end the test early.
    const QByteArray saved = qgetenv("YESTERMAP_NMEA_LOG");
    qputenv("YESTERMAP_NMEA_LOG", YM_LOCATION_TEST_DATA "/walk.nmea");
    app::DefaultCoreContainer::registerCoreServices();
    const auto provider = std::dynamic_pointer_cast<map::QtLocationProvider>(
        app::DefaultCoreContainer::container().resolve<map::LocationProvider>());
    saved.isNull() ? qunsetenv("YESTERMAP_NMEA_LOG") : qputenv("YESTERMAP_NMEA_LOG", saved);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->activityType(), map::QtLocationProvider::ActivityType::otherNavigation);
    ASSERT_TRUE(provider->hasPositionSource());
    EXPECT_EQ(provider->updateInterval(), map::QtLocationProvider::kNavigationInterval);
    std::optional<map::Location> last;
    rx::DisposeBag bag;
    // Empty optionals are skipped, so last holds the latest real fix; the subscription lives as
    // long as bag.
    provider->locations().subscribe(
        [&](const std::optional<map::Location>& location) {
            if (location)
                last = location;
        },
        bag);
    ASSERT_TRUE(QTest::qWaitFor([&] { return last.has_value(); }, 5000)) << "the puck follows the log";
    // The replayed walk lies near latitude 59.94, so a fix within 0.01 of it shows the position
    // came from the log.
    EXPECT_NEAR(last->coordinate.latitude, 59.94, 0.01);
}

TEST(DependencyContainerTest, TheThreeContainerTypesStandForTheOneAppWideContainer)
{
    // Compile-time checks of the DependencyContainer concept, then proof at run time that all
    // three types hand out the same container object, so a registration through one is seen
    // through the others.
    static_assert(app::DependencyContainer<app::DefaultCoreContainer>);
    static_assert(app::DependencyContainer<app::DefaultViewModelContainer>);
    static_assert(app::DependencyContainer<app::DefaultCoordinatorContainer>);
    static_assert(!app::DependencyContainer<app::StartupOptions>);
    EXPECT_EQ(&app::DefaultViewModelContainer::container(), &app::DefaultCoreContainer::container());
    EXPECT_EQ(&app::DefaultCoordinatorContainer::container(), &app::DefaultCoreContainer::container());
}

TEST(SettingsCheckTest, SettingsThatCannotWorkAreNamedOneLineEach)
{
    const app::SettingsCheck::Settings good{QStringLiteral("maps-key"), QStringLiteral("https://db.example"),
                                            QStringLiteral("https://{region}-{project}.fn.example/{name}"),
                                            QStringLiteral("builtin:basemap")};
    // Copies good and applies the change to the copy, so each case differs from good in one field
    // and good itself stays untouched.
    const auto with = [&good](auto change) {
        app::SettingsCheck::Settings settings = good;
        change(settings);
        return settings;
    };
    using Settings = app::SettingsCheck::Settings;
    // The functions address is quoted without its query, so "?key=secret" never reaches the log; a
    // style is reported both when its scheme is unknown and when its file is missing.
    const struct {
        const char* name;
        Settings settings;
        QStringList lines;
    } cases[] = {
        {"all usable", good, {}},
        {"no maps key", with([](Settings& s) { s.mapsApiKey.clear(); }),
         {"settings: the maps key is empty (YM_MAPS_API_KEY, or YESTERMAP_MAPS_API_KEY once YESTERMAP_PLACES_URL or "
          "YESTERMAP_GEOCODER_URL is set), so the place search and the addresses of new subscriptions get no answers."}},
        {"no database address", with([](Settings& s) { s.databaseAddress.clear(); }),
         {"settings: the document database address is empty (YM_DATABASE_URL or YESTERMAP_DATABASE_URL), so subscribing "
          "to an area cannot work."}},
        {"functions address without {name}",
         with([](Settings& s) { s.functionsAddressTemplate = QStringLiteral("https://fn.example/call?key=secret"); }),
         {"settings: the functions address \"https://fn.example/call\" has no {name} (YM_FUNCTIONS_URL or "
          "YESTERMAP_FUNCTIONS_URL), so the subscriptions cannot be listed or deleted and a changed push token is not "
          "reported."}},
        {"no functions address", with([](Settings& s) { s.functionsAddressTemplate.clear(); }),
         {"settings: the functions address is empty (YM_FUNCTIONS_URL or YESTERMAP_FUNCTIONS_URL), so the subscriptions "
          "cannot be listed or deleted and a changed push token is not reported."}},
        {"a style of no known kind", with([](Settings& s) { s.mapStyleAddress = QStringLiteral("ftp://styles.example/a.json"); }),
         {"Map style ftp://styles.example/a.json: The map address is not supported. It should be "
          "builtin:basemap, a style file or an http(s) address (YM_MAP_STYLE_URL or YESTERMAP_MAP_STYLE_URL); the map "
          "shows no land until then."}},
        {"a style file that is not there",
         with([](Settings& s) { s.mapStyleAddress = QStringLiteral("/nonexistent/yestermap-style.json"); }),
         {"Map style /nonexistent/yestermap-style.json: The map file could not be opened. It should "
          "be builtin:basemap, a style file or an http(s) address (YM_MAP_STYLE_URL or YESTERMAP_MAP_STYLE_URL); the map "
          "shows no land until then."}},
    };
    for (const auto& c : cases) {
        // A new capture per case, so each case sees only the lines of its own report call.
        testsupport::MessageCapture log;
        app::SettingsCheck::report(c.settings);
        EXPECT_EQ(log.lines(), c.lines) << c.name;
    }

    testsupport::MessageCapture log;
    // Empty key, empty database address, a functions address without {name} and an unknown style
    // scheme give four lines: each problem is reported on its own, not only the first.
    app::SettingsCheck::report(Settings{{}, {}, QStringLiteral("https://fn.example/x"), QStringLiteral("gopher://a/b.json")});
    EXPECT_EQ(log.lines().size(), 4) << "all at once:\n" << log.lines().join('\n').toStdString();
}

TEST(RatingConfigurationTest, ThresholdsOfThePrompt)
{
    const rating::Configuration configuration = app::ratingConfiguration();
    EXPECT_EQ(configuration.daysUntilPrompt, 3);
    EXPECT_EQ(configuration.usesUntilPrompt, 2);
    EXPECT_EQ(configuration.significantUsesUntilPrompt, 15);
    EXPECT_EQ(configuration.daysBeforeReminding, 3);
    EXPECT_TRUE(configuration.showsLaterButton);
    EXPECT_EQ(configuration.conditionMode, rating::ConditionMode::any);
}

// Records each route with its animated flag and never calls the completion, so the test sees what
// the view model asked for and when.
class LaunchRecorder final : public nav::Router<app::LaunchRoute> {
public:
    void trigger(const app::LaunchRoute& route, bool animated, nav::TriggerCompletion) override
    {
        triggered.emplace_back(route, animated);
    }
    std::vector<std::pair<app::LaunchRoute, bool>> triggered;
};

TEST(LaunchScreenViewModelTest, MainOneSecondLaterWithoutAnimationAndNothingOnceReleased)
{
    // With the backend app configured, the view model's one-time configuration has nothing to do
    // (and so reaches for no service).
    if (!backend::App::defaultAppExists()) {
        backend::Options options;
        options.projectId = QStringLiteral("launch-test");
        options.apiKey = QStringLiteral("key");
        options.appId = QStringLiteral("app");
        options.senderId = QStringLiteral("sender");
        options.databaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.functionsUrlTemplate = QStringLiteral("http://127.0.0.1:9/{project}/{region}/{name}");
        options.pushGatewayUrl = QUrl(QStringLiteral("http://127.0.0.1:9/push"));
        ASSERT_TRUE(backend::App::configure(options).has_value());
    }
    auto router = std::make_shared<LaunchRecorder>();
    auto viewModel = std::make_shared<app::LaunchScreenViewModelImpl>(app::LaunchRouter(router));
    // Nothing after 900 ms, the main route within the next second, without animation: the delay is
    // bracketed at about one second.
    viewModel->openMainAfterDelay();
    QTest::qWait(900);
    EXPECT_TRUE(router->triggered.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !router->triggered.empty(); }, 1000));
    EXPECT_EQ(router->triggered[0], std::make_pair(app::LaunchRoute::main, false));

    // A second delayed request and then the release of the only strong reference; 1200 ms later
    // just the first route is recorded, so a pending delay does nothing once the view model is
    // gone.
    viewModel->openMainAfterDelay();
    viewModel.reset();
    QTest::qWait(1200);
    EXPECT_EQ(router->triggered.size(), 1u);
}

} // namespace
