/*
 * Keeps the location authorization status and turns Qt position updates into location streams. The
 * constructor takes the status from options, the environment or stored settings. request() then
 * grants "when in use" when a position source can be made and denies it when not. Each location
 * watch is added at once but started on the main queue, where the source is made lazily, connected
 * and started for the first watch. The end of a watch posts a check that stops updates once no
 * streams remain. A ClosedError from the source ends every watch and drops the source, so a later
 * watch makes a new one.
 */
#include "PositioningEngine.h"
#include "PositionSourceCheck.h"

#include "location/Errors.h"
#include "location/PositionSource.h"

#include "dispatch/MainQueue.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

#include <cmath>
#include <memory>

namespace location::detail {

namespace {

const QString kSettingsKey = QStringLiteral("location/authorization");

std::unique_ptr<QSettings> openSettings(const QString& file)
{
    // An empty file name means the application's default QSettings store; any other name is opened
    // as an INI file at that path.
    return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

Location toLocation(const QGeoPositionInfo& info)
{
    // An attribute the source did not report comes out as -1, so it can be told apart from a real
    // zero.
    const auto attribute = [&info](QGeoPositionInfo::Attribute which) {
        return info.hasAttribute(which) ? info.attribute(which) : -1.0;
    };
    const QGeoCoordinate coordinate = info.coordinate();
    Location location;
    location.latitude = coordinate.latitude();
    location.longitude = coordinate.longitude();
    // A coordinate without altitude has NaN there; it is stored as 0.0 instead.
    location.altitude = std::isnan(coordinate.altitude()) ? 0.0 : coordinate.altitude();
    location.horizontalAccuracy = attribute(QGeoPositionInfo::HorizontalAccuracy);
    location.timestamp = info.timestamp();
    location.course = attribute(QGeoPositionInfo::Direction);
    location.speed = attribute(QGeoPositionInfo::GroundSpeed);
    return location;
}

ErrorCode errorCodeFor(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return ErrorCode::NotAuthorized;
    case QGeoPositionInfoSource::ClosedError:
        return ErrorCode::SourceClosed;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return ErrorCode::LocationUnknown;
    // NoError and every unlisted error map to Other; onError drops NoError before it gets here.
    default:
        return ErrorCode::Other;
    }
}

} // namespace

// The NMEA log path comes from the option, else the YESTERMAP_NMEA_LOG variable, else it stays
// empty and the system's source is used.
PositioningEngine::PositioningEngine(PositioningLocationServices::Options options)
    : m_nmeaLogPath(options.nmeaLogPath.isEmpty() ? qEnvironmentVariable("YESTERMAP_NMEA_LOG") : options.nmeaLogPath)
    , m_settingsFile(options.settingsFile)
{
    std::optional<AuthorizationStatus> pinned = options.authorization;
    // Order of precedence: the explicit option, then the environment variable, then the stored
    // setting. An unparsable variable is ignored with a warning and the stored setting is read
    // instead.
    if (!pinned && qEnvironmentVariableIsSet("YESTERMAP_LOCATION_AUTHORIZATION")) {
        const QString text = qEnvironmentVariable("YESTERMAP_LOCATION_AUTHORIZATION");
        pinned = PositioningLocationServices::parseAuthorization(text);
        if (!pinned)
            qWarning("location: YESTERMAP_LOCATION_AUTHORIZATION has an unknown value \"%s\"; ignored", qPrintable(text));
    }
    // A status from the option or the environment is pinned: request() never changes it.
    if (pinned) {
        m_status = *pinned;
        m_pinned = true;
    } else {
        const QString stored = openSettings(m_settingsFile)->value(kSettingsKey).toString();
        // A missing or unknown stored value leaves the status NotDetermined.
        if (const auto status = PositioningLocationServices::parseAuthorization(stored))
            m_status = *status;
    }
}

PositioningEngine::~PositioningEngine()
{
    finishWatches();
}

AuthorizationStatus PositioningEngine::status() const
{
    // The lock is needed because status() may be called from any thread while the main thread
    // changes the status.
    std::lock_guard lock(m_mutex);
    return m_status;
}

void PositioningEngine::finishWatches()
{
    m_authorization.finishAll();
    m_locations.finishAll();
}

void PositioningEngine::setStatus(AuthorizationStatus status)
{
    {
        std::lock_guard lock(m_mutex);
        // An unchanged status yields nothing, so watchers only see real changes.
        if (m_status == status)
            return;
        m_status = status;
    }
    // Yields after releasing the lock, so nothing the streams run does so while m_mutex is held.
    m_authorization.yield(status);
}

void PositioningEngine::request(const std::function<void(base::Result<void>)>& completion)
{
    bool pinned = false;
    {
        std::lock_guard lock(m_mutex);
        // Only the flag is read under the lock; the source and the settings are handled unlocked.
        pinned = m_pinned;
    }
    if (!pinned) {
        // Authorization is granted only when a position source can be created. Making it here also
        // gives the one-time warning about a source that cannot report.
        if (source()) {
            auto settings = openSettings(m_settingsFile);
            settings->setValue(kSettingsKey, toString(AuthorizationStatus::AuthorizedWhenInUse));
            settings->sync();
            // A failed write only warns: the status still becomes AuthorizedWhenInUse for this
            // process.
            if (settings->status() != QSettings::NoError)
                qWarning("location: could not store the location authorization");
            setStatus(AuthorizationStatus::AuthorizedWhenInUse);
        } else {
            setStatus(AuthorizationStatus::Denied);
        }
    }
    // The completion always succeeds, even when the status is denied or pinned; the outcome is the
    // status itself.
    if (completion)
        completion({});
}

QGeoPositionInfoSource* PositioningEngine::source()
{
    if (m_source)
        return m_source;
    m_source = createPositionSource(m_nmeaLogPath, this);
    // The system's source that cannot report anything is kept (it costs nothing and a position
    // never comes), but said once, so that a location that never comes is not a mystery.
    if (m_nmeaLogPath.isEmpty()) {
        // The check applies only to the system's source. A source built from an NMEA log is not
        // checked.
        if (const QString why = whyNoPositions(m_source); !why.isEmpty())
            warnNoPositionSource(why);
    }
    // A null source is not remembered, so every later call tries to create one again.
    if (!m_source)
        return nullptr;
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &PositioningEngine::onPosition);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &PositioningEngine::onError);
    return m_source;
}

std::shared_ptr<AsyncStream<LocationUpdate>> PositioningEngine::addLocationWatch()
{
    auto stream = m_locations.add();
    // Weak references let the queued tasks and the termination handler do nothing once the engine
    // is gone.
    const std::weak_ptr<PositioningEngine> self = weak_from_this();
    // Termination may happen on any thread, so the stop check is posted to the main queue.
    stream->setOnTermination([self](AsyncStream<LocationUpdate>::Termination) {
        dispatch::MainQueue::async([self] {
            if (const auto engine = self.lock())
                engine->stopWhenUnwatched();
        });
    });
    // The source is only touched on the main thread, so starting is deferred there. The stream is
    // held weakly, so one dropped before the task runs is never started.
    dispatch::MainQueue::async([self, weakStream = std::weak_ptr(stream)] {
        if (const auto engine = self.lock())
            engine->startWatch(weakStream);
    });
    return stream;
}

void PositioningEngine::startWatch(const std::weak_ptr<AsyncStream<LocationUpdate>>& weakStream)
{
    const auto stream = weakStream.lock();
    if (!stream || stream->isTerminated())
        return;
    QGeoPositionInfoSource* positions = source();
    if (!positions) {
        // Without a source only this stream fails with SourceUnavailable and ends; other watches
        // are untouched.
        stream->yield(LocationUpdate::failure(makeError(ErrorCode::SourceUnavailable)));
        stream->finish();
        return;
    }
    // m_running makes startUpdates run once for all watches together.
    if (!m_running) {
        m_running = true;
        positions->startUpdates();
    }
}

void PositioningEngine::stopWhenUnwatched()
{
    // Updates stop only while running and when the fan-out holds no streams.
    if (m_running && m_source && m_locations.size() == 0) {
        m_running = false;
        m_source->stopUpdates();
    }
}

void PositioningEngine::onPosition(const QGeoPositionInfo& info)
{
    // Invalid positions are dropped. Each valid one reaches every watch as an update with one
    // location.
    if (info.isValid())
        m_locations.yield(LocationUpdate::fromLocations({toLocation(info)}));
}

void PositioningEngine::onError(QGeoPositionInfoSource::Error error)
{
    if (error == QGeoPositionInfoSource::NoError)
        return;
    // Every error is first reported to all watches as a failure update.
    m_locations.yield(LocationUpdate::failure(makeError(errorCodeFor(error))));
    if (error == QGeoPositionInfoSource::ClosedError) {
        // The source is done for: end the watches; a later watch makes a new source.
        m_locations.finishAll();
        m_running = false;
        // It is disconnected so no further signals reach this engine. deleteLater is used because
        // this runs inside the source's own signal.
        disconnect(m_source, nullptr, this, nullptr);
        m_source->deleteLater();
        // Clearing the pointer makes the next source() call create a fresh source.
        m_source = nullptr;
    }
}

} // namespace location::detail
