/*
 * Adapts a Qt position source to the map's location and heading streams. The constructor connects
 * to positionUpdated and starts updates. Each update becomes a Location on one stream, or an empty
 * value when the fix is invalid, and a finite direction is also pushed as a heading.
 * setActivityType changes how often the source reports. Without a source, no stream ever emits.
 */
#include "map/QtLocationProvider.h"

#include <QGeoPositionInfoSource>

#include <cmath>

namespace map {

QtLocationProvider::QtLocationProvider() : QtLocationProvider(QGeoPositionInfoSource::createDefaultSource(nullptr)) {}

QtLocationProvider::QtLocationProvider(QGeoPositionInfoSource* source) : m_source(source)
{
    if (!m_source)
        return;
    // The source is the connection's context object, so the connection ends when the destructor
    // deletes the source, before `this` is gone.
    QObject::connect(m_source, &QGeoPositionInfoSource::positionUpdated, m_source, [this](const QGeoPositionInfo& info) {
        if (!info.isValid() || !info.coordinate().isValid()) {
            // An invalid fix is published as an empty location rather than being skipped.
            m_locations.onNext(std::nullopt);
            return;
        }
        Location location;
        location.coordinate = {info.coordinate().latitude(), info.coordinate().longitude()};
        if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
            location.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        if (info.hasAttribute(QGeoPositionInfo::Direction))
            location.course = info.attribute(QGeoPositionInfo::Direction);
        m_locations.onNext(location);
        // The heading goes out after the location, and only when the update carries a finite
        // direction.
        if (info.hasAttribute(QGeoPositionInfo::Direction) && std::isfinite(*location.course))
            m_headings.onNext(*location.course);
    });
    m_source->startUpdates();
}

QtLocationProvider::~QtLocationProvider()
{
    // The provider deletes the source it holds, including one passed to the second constructor.
    delete m_source.data();
}

bool QtLocationProvider::hasPositionSource() const { return m_source != nullptr; }

void QtLocationProvider::setActivityType(ActivityType type)
{
    m_activityType = type;
    if (!m_source)
        return;
    // A source takes a new pace while it runs; 0 hands the pace back to the source.
    const bool moving = type != ActivityType::other;
    // Any activity other than `other` asks for kNavigationInterval.
    m_source->setUpdateInterval(moving ? int(kNavigationInterval.count()) : 0);
}

std::optional<std::chrono::milliseconds> QtLocationProvider::updateInterval() const
{
    if (!m_source)
        return std::nullopt;
    return std::chrono::milliseconds(m_source->updateInterval());
}

rx::Observable<std::optional<Location>> QtLocationProvider::locations() const
{
    return m_locations.asObservable();
}

rx::Observable<double> QtLocationProvider::headings() const
{
    return m_headings.asObservable();
}

} // namespace map
