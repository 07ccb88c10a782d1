#pragma once

#include "location/PositioningLocationServices.h"
#include "location/StreamFanOut.h"

#include <QGeoPositionInfoSource>
#include <QObject>

#include <memory>
#include <mutex>

namespace location::detail {

// The state behind PositioningLocationServices. Lives on the main thread; the members
// marked "any thread" may be called from elsewhere.
class PositioningEngine : public QObject, public std::enable_shared_from_this<PositioningEngine> {
public:
    explicit PositioningEngine(PositioningLocationServices::Options options);
    ~PositioningEngine() override;

    // Any thread.
    AuthorizationStatus status() const;
    std::shared_ptr<AsyncStream<AuthorizationStatus>> watchAuthorization() { return authorization_.add(); }
    std::shared_ptr<AsyncStream<LocationUpdate>> addLocationWatch();
    void finishWatches();

    // Main thread.
    void request(const std::function<void(base::Result<void>)>& completion);

private:
    QGeoPositionInfoSource* source();
    void startWatch(const std::weak_ptr<AsyncStream<LocationUpdate>>& stream);
    void stopWhenUnwatched();
    void onPosition(const QGeoPositionInfo& info);
    void onError(QGeoPositionInfoSource::Error error);
    void setStatus(AuthorizationStatus status);

    const QString nmeaLogPath_;
    const QString settingsFile_;

    mutable std::mutex mutex_;
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
    bool pinned_ = false;

    StreamFanOut<AuthorizationStatus> authorization_;
    StreamFanOut<LocationUpdate> locations_;

    QGeoPositionInfoSource* source_ = nullptr;
    bool running_ = false;
};

} // namespace location::detail
