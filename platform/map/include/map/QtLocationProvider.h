#pragma once

#include "map/LocationProvider.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

#include <QObject>
#include <QPointer>

class QGeoPositionInfoSource;

namespace map {

// The map's own location provider over Qt Positioning's default position source. Without
// a position source (none installed, or no permission) it emits nothing and the puck stays
// hidden. Desktop position sources have no compass: the direction of travel, when the
// source reports one, stands in for the heading. Made, used and dropped on the main thread.
class QtLocationProvider : public LocationProvider {
public:
    // How the device moves, as a hint for the position source. Qt's desktop sources take no
    // such hint: the value is kept for whoever reads it back.
    enum class ActivityType { other, automotiveNavigation, fitness, otherNavigation, airborne };

    QtLocationProvider();
    ~QtLocationProvider() override;

    QtLocationProvider(const QtLocationProvider&) = delete;
    QtLocationProvider& operator=(const QtLocationProvider&) = delete;

    bool hasPositionSource() const { return m_source != nullptr; }

    ActivityType activityType() const { return m_activityType; }
    void setActivityType(ActivityType type) { m_activityType = type; }

    rx::Observable<std::optional<Location>> locations() const override;
    rx::Observable<double> headings() const override;

private:
    QPointer<QGeoPositionInfoSource> m_source;
    ActivityType m_activityType = ActivityType::other;
    rx::BehaviorSubject<std::optional<Location>> m_locations{std::nullopt};
    rx::PublishSubject<double> m_headings;
};

} // namespace map
