#pragma once

#include <QString>

class QGeoPositionInfoSource;

namespace location::detail {

// Why the system's default position source `source` (null: none was made) can never report
// a position; empty when it may. Qt makes its GeoClue2 source whether or not the GeoClue2
// service exists, and that source then stays silent: it counts as none without the service.
QString whyNoPositions(const QGeoPositionInfoSource* source);

// Writes, once per process, that the device's location stays unknown and why.
void warnNoPositionSource(const QString& why);

} // namespace location::detail
