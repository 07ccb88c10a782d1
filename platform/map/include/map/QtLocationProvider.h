#pragma once

#include "map/LocationProvider.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

class QGeoPositionInfoSource;

namespace map {

// The map's own location provider over Qt Positioning's default position source. Without
// a position source (none installed, or no permission) it emits nothing and the puck stays
// hidden. Desktop position sources have no compass: the direction of travel, when the
// source reports one, stands in for the heading. Made, used and dropped on the main thread.
class QtLocationProvider : public LocationProvider {
public:
    // How the device moves. It sets how often the position source is asked for a fix: the
    // navigation kinds and fitness every kNavigationInterval, `other` at the source's own pace.
    enum class ActivityType { other, automotiveNavigation, fitness, otherNavigation, airborne };
    static constexpr std::chrono::milliseconds kNavigationInterval{1000};

    QtLocationProvider();
    // Over `source` (taken over; null: no position source), which it starts.
    explicit QtLocationProvider(QGeoPositionInfoSource* source);
    ~QtLocationProvider() override;

    QtLocationProvider(const QtLocationProvider&) = delete;
    QtLocationProvider& operator=(const QtLocationProvider&) = delete;

    bool hasPositionSource() const;

    ActivityType activityType() const { return m_activityType; }
    void setActivityType(ActivityType type);
    // The pace the position source was asked for (0: its own); nothing without a source.
    std::optional<std::chrono::milliseconds> updateInterval() const;

    rx::Observable<std::optional<Location>> locations() const override;
    rx::Observable<double> headings() const override;

private:
    QPointer<QGeoPositionInfoSource> m_source;
    ActivityType m_activityType = ActivityType::other;
    rx::BehaviorSubject<std::optional<Location>> m_locations{std::nullopt};
    rx::PublishSubject<double> m_headings;
};

} // namespace map
