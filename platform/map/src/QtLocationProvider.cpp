#include "map/QtLocationProvider.h"

#include <QGeoPositionInfoSource>

#include <cmath>

namespace map {

QtLocationProvider::QtLocationProvider() : m_source(QGeoPositionInfoSource::createDefaultSource(nullptr))
{
    if (!m_source)
        return;
    QObject::connect(m_source, &QGeoPositionInfoSource::positionUpdated, m_source, [this](const QGeoPositionInfo& info) {
        if (!info.isValid() || !info.coordinate().isValid()) {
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
        if (info.hasAttribute(QGeoPositionInfo::Direction) && std::isfinite(*location.course))
            m_headings.onNext(*location.course);
    });
    m_source->startUpdates();
}

QtLocationProvider::~QtLocationProvider()
{
    delete m_source.data();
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
