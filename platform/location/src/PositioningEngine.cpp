#include "PositioningEngine.h"

#include "location/Errors.h"

#include "dispatch/MainQueue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QUrl>

#include <cmath>
#include <memory>

namespace location::detail {

namespace {

const QString kSettingsKey = QStringLiteral("location/authorization");

std::unique_ptr<QSettings> openSettings(const QString& file)
{
    return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QString localPath(const QString& pathOrUrl)
{
    return pathOrUrl.startsWith(u"file:") ? QUrl(pathOrUrl).toLocalFile() : pathOrUrl;
}

Location toLocation(const QGeoPositionInfo& info)
{
    const auto attribute = [&info](QGeoPositionInfo::Attribute which) {
        return info.hasAttribute(which) ? info.attribute(which) : -1.0;
    };
    const QGeoCoordinate coordinate = info.coordinate();
    Location location;
    location.latitude = coordinate.latitude();
    location.longitude = coordinate.longitude();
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
    default:
        return ErrorCode::Other;
    }
}

} // namespace

PositioningEngine::PositioningEngine(PositioningLocationServices::Options options)
    : nmeaLogPath_(options.nmeaLogPath.isEmpty() ? qEnvironmentVariable("YESTERMAP_NMEA_LOG") : options.nmeaLogPath)
    , settingsFile_(options.settingsFile)
{
    std::optional<AuthorizationStatus> pinned = options.authorization;
    if (!pinned && qEnvironmentVariableIsSet("YESTERMAP_LOCATION_AUTHORIZATION")) {
        const QString text = qEnvironmentVariable("YESTERMAP_LOCATION_AUTHORIZATION");
        pinned = PositioningLocationServices::parseAuthorization(text);
        if (!pinned)
            qWarning("location: YESTERMAP_LOCATION_AUTHORIZATION has an unknown value \"%s\"; ignored", qPrintable(text));
    }
    if (pinned) {
        status_ = *pinned;
        pinned_ = true;
    } else {
        const QString stored = openSettings(settingsFile_)->value(kSettingsKey).toString();
        if (const auto status = PositioningLocationServices::parseAuthorization(stored))
            status_ = *status;
    }
}

PositioningEngine::~PositioningEngine()
{
    finishWatches();
}

AuthorizationStatus PositioningEngine::status() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

void PositioningEngine::finishWatches()
{
    authorization_.finishAll();
    locations_.finishAll();
}

void PositioningEngine::setStatus(AuthorizationStatus status)
{
    {
        std::lock_guard lock(mutex_);
        if (status_ == status)
            return;
        status_ = status;
    }
    authorization_.yield(status);
}

void PositioningEngine::request(const std::function<void(base::Result<void>)>& completion)
{
    bool pinned = false;
    {
        std::lock_guard lock(mutex_);
        pinned = pinned_;
    }
    if (!pinned) {
        if (source()) {
            auto settings = openSettings(settingsFile_);
            settings->setValue(kSettingsKey, toString(AuthorizationStatus::AuthorizedWhenInUse));
            settings->sync();
            if (settings->status() != QSettings::NoError)
                qWarning("location: could not store the location authorization");
            setStatus(AuthorizationStatus::AuthorizedWhenInUse);
        } else {
            setStatus(AuthorizationStatus::Denied);
        }
    }
    if (completion)
        completion({});
}

QGeoPositionInfoSource* PositioningEngine::source()
{
    if (source_)
        return source_;
    if (nmeaLogPath_.isEmpty()) {
        source_ = QGeoPositionInfoSource::createDefaultSource(this);
    } else if (QFileInfo::exists(localPath(nmeaLogPath_))) {
        source_ = QGeoPositionInfoSource::createSource(QStringLiteral("nmea"),
                                                        {{QStringLiteral("nmea.source"), localPath(nmeaLogPath_)}}, this);
    } else {
        qWarning("location: the NMEA log \"%s\" does not exist", qPrintable(nmeaLogPath_));
    }
    if (!source_)
        return nullptr;
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this, &PositioningEngine::onPosition);
    connect(source_, &QGeoPositionInfoSource::errorOccurred, this, &PositioningEngine::onError);
    return source_;
}

std::shared_ptr<AsyncStream<LocationUpdate>> PositioningEngine::addLocationWatch()
{
    auto stream = locations_.add();
    const std::weak_ptr<PositioningEngine> self = weak_from_this();
    stream->setOnTermination([self](AsyncStream<LocationUpdate>::Termination) {
        dispatch::MainQueue::async([self] {
            if (const auto engine = self.lock())
                engine->stopWhenUnwatched();
        });
    });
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
        stream->yield(LocationUpdate::failure(makeError(ErrorCode::SourceUnavailable)));
        stream->finish();
        return;
    }
    if (!running_) {
        running_ = true;
        positions->startUpdates();
    }
}

void PositioningEngine::stopWhenUnwatched()
{
    if (running_ && source_ && locations_.size() == 0) {
        running_ = false;
        source_->stopUpdates();
    }
}

void PositioningEngine::onPosition(const QGeoPositionInfo& info)
{
    if (info.isValid())
        locations_.yield(LocationUpdate::fromLocations({toLocation(info)}));
}

void PositioningEngine::onError(QGeoPositionInfoSource::Error error)
{
    if (error == QGeoPositionInfoSource::NoError)
        return;
    locations_.yield(LocationUpdate::failure(makeError(errorCodeFor(error))));
    if (error == QGeoPositionInfoSource::ClosedError) {
        // The source is done for: end the watches; a later watch makes a new source.
        locations_.finishAll();
        running_ = false;
        disconnect(source_, nullptr, this, nullptr);
        source_->deleteLater();
        source_ = nullptr;
    }
}

} // namespace location::detail
