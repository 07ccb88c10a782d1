/*
 * Declares the engine behind PositioningLocationServices: a QObject holding the Qt position source
 * and the fan-outs of authorization and location streams. Shared ownership with
 * enable_shared_from_this lets queued main-queue tasks hold weak references. The mutex covers only
 * the status and the pinned flag; the source and the running flag are used on the main thread.
 */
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
    // Each call adds a new stream that receives the changes setStatus yields.
    std::shared_ptr<AsyncStream<AuthorizationStatus>> watchAuthorization() { return m_authorization.add(); }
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

    const QString m_nmeaLogPath;
    const QString m_settingsFile;

    // Guards m_status and m_pinned only.
    mutable std::mutex m_mutex;
    AuthorizationStatus m_status = AuthorizationStatus::NotDetermined;
    // True when the status came from the options or the environment.
    bool m_pinned = false;

    StreamFanOut<AuthorizationStatus> m_authorization;
    StreamFanOut<LocationUpdate> m_locations;

    // Made lazily by source(); null before that and after a ClosedError.
    QGeoPositionInfoSource* m_source = nullptr;
    // Whether startUpdates has been called on the current source without a matching stopUpdates.
    bool m_running = false;
};

} // namespace location::detail
