/*
 * Tests for PositioningLocationServices, which reads positions through Qt Positioning and can
 * replay an NMEA log, here walk.nmea, instead of a live source. The fixture removes the
 * YESTERMAP_LOCATION_AUTHORIZATION and YESTERMAP_NMEA_LOG overrides for each test and puts them
 * back afterwards. It also points the stored authorization to a settings.ini in a fresh temporary
 * directory, so no test sees another's answer. Authorization requests complete later on the main
 * thread, so the helpers run the event loop through waitUntil, while location and authorization
 * watches are AsyncStreams that end when the services are destroyed.
 */
#include "location/Errors.h"
#include "location/PositionSource.h"
#include "location/PositioningLocationServices.h"

#include "MessageCapture.h"
#include "TestSupport.h"

#include <QDir>
#include <QGeoPositionInfoSource>
#include <QUrl>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using location::AuthorizationStatus;
using location::LocationUpdate;
using location::PositioningLocationServices;
using testsupport::waitUntil;

namespace {

// YM_LOCATION_TEST_DATA is joined to the literal at compile time, so it must expand to a string
// literal.
const QString kWalkLog = QStringLiteral(YM_LOCATION_TEST_DATA "/walk.nmea");

// Errors are matched by domain and numeric code, not by their message text.
bool hasCode(const base::Error& error, location::ErrorCode code)
{
    return error.is(location::kErrorDomain, static_cast<int>(code));
}

// Keeps the environment's overrides out of the tests and the stored answer in a fresh file.
class PositioningServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary directory must exist before options() builds the settings path inside it.
        ASSERT_TRUE(settingsDir.isValid());
        // qgetenv returns a null QByteArray for an unset variable, and restore() uses that to tell
        // unset apart from set-but-empty.
        savedAuthorization = qgetenv("YESTERMAP_LOCATION_AUTHORIZATION");
        savedLog = qgetenv("YESTERMAP_NMEA_LOG");
        qunsetenv("YESTERMAP_LOCATION_AUTHORIZATION");
        qunsetenv("YESTERMAP_NMEA_LOG");
    }

    void TearDown() override
    {
        // Restored here, in TearDown, so that variables a test sets, as EnvironmentPinsTheStatus
        // and OthersGetTheSourceTheServicesRead do, do not leak into later tests.
        restore("YESTERMAP_LOCATION_AUTHORIZATION", savedAuthorization);
        restore("YESTERMAP_NMEA_LOG", savedLog);
    }

    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // The fields are the NMEA log path, an optional fixed status, and the settings file. With no
    // status given, it comes from the stored settings, as
    // RequestGrantsWhenASourceExistsAndRemembersIt shows.
    PositioningLocationServices::Options options(QString log = kWalkLog,
                                                 std::optional<AuthorizationStatus> authorization = std::nullopt) const
    {
        return {std::move(log), authorization, settingsDir.filePath(QStringLiteral("settings.ini"))};
    }

    // Runs `request` and the main loop until its completion has run.
    static base::Result<void> request(PositioningLocationServices& services)
    {
        std::optional<base::Result<void>> answer;
        // The completion writes into answer by reference, so answer must live until waitUntil has
        // seen it set.
        services.requestWhenInUseAuthorization([&answer](base::Result<void> result) { answer = result; });
        EXPECT_FALSE(answer.has_value()) << "the completion runs later, on the main thread";
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        // If waitUntil times out, this returns a failure with an empty Error, so the caller's
        // has_value() check fails instead of value() throwing.
        return answer.value_or(base::failure(base::Error()));
    }

    QTemporaryDir settingsDir;
    QByteArray savedAuthorization;
    QByteArray savedLog;
};

} // namespace

TEST_F(PositioningServices, ReplaysTheNmeaLogToABackgroundConsumer)
{
    PositioningLocationServices services(options(kWalkLog, AuthorizationStatus::AuthorizedWhenInUse));
    // Like the services' users, start the watch and read it on a background thread while
    // the main thread runs its event loop.
    std::vector<location::Location> received;
    std::optional<base::Error> watchError;
    std::shared_ptr<location::AsyncStream<LocationUpdate>> stream;
    std::atomic<bool> done = false;
    // Reads until three fixes have come; one update can carry several locations. Each next() waits
    // at most 10 s, and a timeout or the end of the stream breaks the loop.
    std::thread consumer([&] {
        auto watch = services.watchLocations();
        if (!watch) {
            watchError = watch.error();
        } else {
            stream = *watch;
            while (received.size() < 3) {
                const auto update = stream->next(10s);
                if (!update)
                    break;
                if (update->kind == LocationUpdate::Kind::Locations)
                    received.insert(received.end(), update->locations.begin(), update->locations.end());
            }
        }
        done = true;
    });
    // The main thread keeps its event loop running while the consumer reads. The 12 s limit is
    // longer than the consumer's 10 s wait, so the consumer is done by the time join() is reached.
    waitUntil([&] { return done.load(); }, 12s);
    consumer.join();
    ASSERT_FALSE(watchError.has_value()) << watchError->localizedDescription().toStdString();

    struct Expected {
        double latitude, longitude, altitude;
        int millisecond;
    };
    // The three fixes are 200 ms apart. The speed in the log is 0.5 knots, and 0.5 × 1852 / 3600 ≈
    // 0.2572 m/s is checked to within 1e-3.
    const Expected expected[] = {{59.9386, 30.3141, 12.5, 0}, {59.94, 30.315, 13.0, 200}, {59.941, 30.316, 13.5, 400}};
    ASSERT_EQ(received.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(received[i].latitude, expected[i].latitude, 1e-6);
        EXPECT_NEAR(received[i].longitude, expected[i].longitude, 1e-6);
        EXPECT_NEAR(received[i].altitude, expected[i].altitude, 1e-6);
        EXPECT_EQ(received[i].timestamp, QDateTime(QDate(2026, 5, 17), QTime(10, 15, 0, expected[i].millisecond), Qt::UTC));
        EXPECT_NEAR(received[i].course, 45.0, 1e-6);
        EXPECT_NEAR(received[i].speed, 0.5 * 1852.0 / 3600.0, 1e-3);
    }
}

TEST_F(PositioningServices, WatchingLocationsNeedsAnAuthorizedStatus)
{
    // Each of these statuses is unauthorized, so watchLocations fails with NotAuthorized rather
    // than opening a stream.
    for (const auto status : {AuthorizationStatus::NotDetermined, AuthorizationStatus::Restricted, AuthorizationStatus::Denied}) {
        SCOPED_TRACE(location::toString(status).toStdString());
        PositioningLocationServices services(options(kWalkLog, status));
        EXPECT_EQ(services.authorizationStatus(), status);
        const auto watch = services.watchLocations();
        ASSERT_FALSE(watch.has_value());
        EXPECT_TRUE(hasCode(watch.error(), location::ErrorCode::NotAuthorized));
    }
}

TEST_F(PositioningServices, RequestGrantsWhenASourceExistsAndRemembersIt)
{
    {
        // With the log present, a request from NotDetermined grants AuthorizedWhenInUse and yields
        // that change once on the authorization watch. A second request changes nothing and so
        // yields nothing.
        PositioningLocationServices services(options());
        EXPECT_EQ(services.authorizationStatus(), AuthorizationStatus::NotDetermined);
        const auto changes = services.watchAuthorization();
        EXPECT_TRUE(request(services).has_value());
        EXPECT_EQ(services.authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
        EXPECT_EQ(changes->next(1s), AuthorizationStatus::AuthorizedWhenInUse);

        EXPECT_TRUE(request(services).has_value());
        EXPECT_EQ(changes->next(50ms), std::nullopt) << "an unchanged status yields nothing";
    }
    // A new instance reads the status saved in settings.ini under location/authorization as
    // "authorizedWhenInUse".
    PositioningLocationServices later(options());
    EXPECT_EQ(later.authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_EQ(QSettings(options().settingsFile, QSettings::IniFormat).value("location/authorization").toString(),
              "authorizedWhenInUse");
}

TEST_F(PositioningServices, RequestDeniesWithoutASourceForThisRunOnly)
{
    // With no log file, the request still completes successfully but sets Denied. That answer is
    // not saved, so a later instance starts from NotDetermined again.
    const QString missing = settingsDir.filePath(QStringLiteral("no-such.nmea"));
    {
        PositioningLocationServices services(options(missing));
        const auto changes = services.watchAuthorization();
        EXPECT_TRUE(request(services).has_value());
        EXPECT_EQ(services.authorizationStatus(), AuthorizationStatus::Denied);
        EXPECT_EQ(changes->next(1s), AuthorizationStatus::Denied);
    }
    PositioningLocationServices later(options(missing));
    EXPECT_EQ(later.authorizationStatus(), AuthorizationStatus::NotDetermined);
}

TEST_F(PositioningServices, ASystemWithoutAWorkingSourceIsNamedOnce)
{
    // Without a system bus there is no GeoClue2, whatever the machine has installed.
    const QByteArray savedBus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    // With the system bus pointing at a missing socket, GeoClue2 cannot be reached; an empty log
    // path gives no NMEA replay either. The watch still opens, and the 100 ms spin lets each
    // instance try its source.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    testsupport::MessageCapture log;
    for (int run = 0; run < 2; ++run) {
        PositioningLocationServices services(options(QString(), AuthorizationStatus::AuthorizedWhenInUse));
        const auto watch = services.watchLocations();
        ASSERT_TRUE(watch.has_value());
        testsupport::spin(100ms);
    }
    restore("DBUS_SYSTEM_BUS_ADDRESS", savedBus);
    // Across two instances each message appears only once in the captured log.
    EXPECT_EQ(log.count(QStringLiteral("location: no position source (")), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("YESTERMAP_NMEA_LOG=<file> replays an NMEA log instead.")), 1);
}

TEST_F(PositioningServices, OthersGetTheSourceTheServicesRead)
{
    // With no argument, createPositionSource takes the log path from YESTERMAP_NMEA_LOG and builds
    // a source named "nmea".
    qputenv("YESTERMAP_NMEA_LOG", kWalkLog.toUtf8());
    std::unique_ptr<QGeoPositionInfoSource> fromEnvironment(location::createPositionSource());
    ASSERT_TRUE(fromEnvironment);
    EXPECT_EQ(fromEnvironment->sourceName(), QStringLiteral("nmea"));

    testsupport::MessageCapture log;
    const QString missing = settingsDir.filePath(QStringLiteral("no-such.nmea"));
    // A missing file gives nullptr whether it is named as a plain path or as a file URL, and the
    // "does not exist" message for that path is logged once across all three calls.
    EXPECT_EQ(location::createPositionSource(missing), nullptr);
    EXPECT_EQ(location::createPositionSource(QUrl::fromLocalFile(missing).toString()), nullptr);
    EXPECT_EQ(location::createPositionSource(missing), nullptr);
    EXPECT_EQ(log.count(QStringLiteral("location: the NMEA log \"%1\" does not exist").arg(missing)), 1)
        << log.lines().join('\n').toStdString();
}

TEST_F(PositioningServices, EnvironmentPinsTheStatus)
{
    // An authorization set in the environment pins the status: the request still succeeds, but the
    // status stays Denied and the watch yields no change.
    qputenv("YESTERMAP_LOCATION_AUTHORIZATION", "denied");
    PositioningLocationServices services(options());
    EXPECT_EQ(services.authorizationStatus(), AuthorizationStatus::Denied);
    const auto changes = services.watchAuthorization();
    EXPECT_TRUE(request(services).has_value());
    EXPECT_EQ(services.authorizationStatus(), AuthorizationStatus::Denied);
    EXPECT_EQ(changes->next(50ms), std::nullopt);

    qputenv("YESTERMAP_LOCATION_AUTHORIZATION", "authorized");
    // "authorized" maps to AuthorizedWhenInUse, and an unrecognised word such as "sometimes" falls
    // back to NotDetermined.
    EXPECT_EQ(PositioningLocationServices(options()).authorizationStatus(), AuthorizationStatus::AuthorizedWhenInUse);
    qputenv("YESTERMAP_LOCATION_AUTHORIZATION", "sometimes");
    EXPECT_EQ(PositioningLocationServices(options()).authorizationStatus(), AuthorizationStatus::NotDetermined);
}

TEST_F(PositioningServices, ParsesAuthorizationTexts)
{
    struct Case {
        const char* text;
        std::optional<AuthorizationStatus> status;
    };
    // Surrounding spaces are accepted, as in " NotDetermined "; an empty or unknown text gives
    // std::nullopt.
    const Case cases[] = {
        {"denied", AuthorizationStatus::Denied},
        {"restricted", AuthorizationStatus::Restricted},
        {"authorized", AuthorizationStatus::AuthorizedWhenInUse},
        {"authorizedWhenInUse", AuthorizationStatus::AuthorizedWhenInUse},
        {"authorizedAlways", AuthorizationStatus::AuthorizedAlways},
        {" NotDetermined ", AuthorizationStatus::NotDetermined},
        {"", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PositioningLocationServices::parseAuthorization(QString::fromUtf8(c.text)), c.status);
    }
}

TEST_F(PositioningServices, MissingSourceFailsTheWatchAndEndsIt)
{
    // An authorized watch on a missing log still opens. Its first update is a Failure with
    // SourceUnavailable, and then the stream terminates. next(0ms) polls without blocking, so
    // waitUntil can run the event loop between polls.
    PositioningLocationServices services(
        options(settingsDir.filePath(QStringLiteral("no-such.nmea")), AuthorizationStatus::AuthorizedWhenInUse));
    auto watch = services.watchLocations();
    ASSERT_TRUE(watch.has_value());
    std::optional<LocationUpdate> update;
    ASSERT_TRUE(waitUntil([&] { return (update = (*watch)->next(0ms)).has_value(); }));
    EXPECT_EQ(update->kind, LocationUpdate::Kind::Failure);
    EXPECT_TRUE(hasCode(update->error, location::ErrorCode::SourceUnavailable));
    EXPECT_TRUE(waitUntil([&] { return (*watch)->isTerminated(); }));
    EXPECT_EQ((*watch)->next(0ms), std::nullopt);
}

TEST_F(PositioningServices, DestroyingTheServicesEndsOpenWatches)
{
    // The streams outlive the services that made them, and destroying the services terminates
    // both. The spin afterwards runs the event loop for 50 ms once the services are gone.
    std::shared_ptr<location::AsyncStream<LocationUpdate>> locations;
    std::shared_ptr<location::AsyncStream<AuthorizationStatus>> changes;
    {
        PositioningLocationServices services(options(kWalkLog, AuthorizationStatus::AuthorizedWhenInUse));
        locations = services.watchLocations().value();
        changes = services.watchAuthorization();
    }
    EXPECT_TRUE(locations->isTerminated());
    EXPECT_TRUE(changes->isTerminated());
    testsupport::spin(50ms);
}
