/*
 * Picks the position source: an NMEA log from the argument or the environment when one is named,
 * else Qt's default source.
 */
#include "location/PositionSource.h"

#include <QFileInfo>
#include <QGeoPositionInfoSource>
#include <QSet>
#include <QUrl>

#include <mutex>

namespace location {

namespace {

QString localPath(const QString& pathOrUrl)
{
    return pathOrUrl.startsWith(u"file:") ? QUrl(pathOrUrl).toLocalFile() : pathOrUrl;
}

} // namespace

QGeoPositionInfoSource* createPositionSource(const QString& nmeaLogPath, QObject* parent)
{
    // The argument wins over the environment variable, and when both are empty the system default
    // is used.
    const QString log = nmeaLogPath.isEmpty() ? qEnvironmentVariable("YESTERMAP_NMEA_LOG") : nmeaLogPath;
    if (log.isEmpty())
        return QGeoPositionInfoSource::createDefaultSource(parent);
    if (!QFileInfo::exists(localPath(log))) {
        // Shared across threads, this set warns once per log text, so one file named both by path
        // and by URL warns twice.
        static std::mutex mutex;
        static QSet<QString> named;
        std::lock_guard lock(mutex);
        if (!named.contains(log)) {
            named.insert(log);
            qWarning("location: the NMEA log \"%s\" does not exist", qPrintable(log));
        }
        return nullptr;
    }
    return QGeoPositionInfoSource::createSource(QStringLiteral("nmea"), {{QStringLiteral("nmea.source"), localPath(log)}},
                                                parent);
}

} // namespace location
