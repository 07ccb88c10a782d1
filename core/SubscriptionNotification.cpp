/*
 * Decodes one photo delivery. The photos go through the archive photo decoder and item conversion,
 * and the timestamp goes through decodeEpochSeconds, which Subscription also uses for its date.
 */
#include "core/SubscriptionNotification.h"

#include "core/PhotoItemConversion.h"
#include "core/PhotosResponseData.h"

#include <cmath>
#include <QJsonObject>

namespace core {

std::optional<QDateTime> decodeEpochSeconds(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Seconds are rounded to whole milliseconds, so 2.0004 s becomes 2000 ms; infinities and NaN
    // fail the check below.
    const double milliseconds = std::round(value.toDouble() * 1000.0);
    // QDateTime holds roughly ±292 million years; stay well inside.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 8.0e15)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC);
}

std::optional<SubscriptionNotification> SubscriptionNotification::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto photos = PhotosResponseData::Photo::decodeList(object.value(QLatin1String("photos")));
    const auto timestamp = decodeEpochSeconds(object.value(QLatin1String("timestamp")));
    if (!photos || !timestamp)
        return std::nullopt;
    return SubscriptionNotification{photoItems(*photos), *timestamp};
}

} // namespace core
