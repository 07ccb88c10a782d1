/*
 * Explains why a position source yields nothing, returning an empty text when no reason is known,
 * and warns about it on the debug console once per process.
 */
#include "PositionSourceCheck.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGeoPositionInfoSource>

#include <atomic>

namespace location::detail {

namespace {

const QString kGeoClueService = QStringLiteral("org.freedesktop.GeoClue2");

// Whether the GeoClue2 service runs on the system bus or the bus can start it.
bool geoClueReachable()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    // A missing system bus connection counts as unreachable.
    if (!names)
        return false;
    if (names->isServiceRegistered(kGeoClueService).value())
        return true;
    // A service the bus can start on demand counts as reachable even though it is not yet running.
    return names->activatableServiceNames().value().contains(kGeoClueService);
}

} // namespace

QString whyNoPositions(const QGeoPositionInfoSource* source)
{
    if (!source)
        return QStringLiteral("Qt Positioning has no position source on this system");
    // Only Qt's GeoClue2 source is checked, and any other source gets an empty reason.
    if (source->sourceName() == QLatin1String("geoclue2") && !geoClueReachable())
        return QStringLiteral("the GeoClue2 service is not on the system bus");
    return {};
}

void warnNoPositionSource(const QString& why)
{
    static std::atomic_bool warned = false;
    // The exchange lets only the first caller across all threads print, whatever reason later
    // calls give.
    if (warned.exchange(true))
        return;
    qWarning("location: no position source (%s), so the device's location stays unknown. "
             "YESTERMAP_NMEA_LOG=<file> replays an NMEA log instead.",
             qPrintable(why));
}

} // namespace location::detail
