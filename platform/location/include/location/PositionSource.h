#pragma once

#include <QString>

class QGeoPositionInfoSource;
class QObject;

namespace location {

// The position source the location services read, for whoever else shows positions: the NMEA
// log at `nmeaLogPath` (a path or a file: URL), else the one named by the environment variable
// YESTERMAP_NMEA_LOG, replayed once at the pace of its timestamps; else the system's default
// source. Null when the named log does not exist (said on the debug console, once per log) or
// the system has no source. Made on the calling thread, owned by `parent` (or the caller).
QGeoPositionInfoSource* createPositionSource(const QString& nmeaLogPath = {}, QObject* parent = nullptr);

} // namespace location
