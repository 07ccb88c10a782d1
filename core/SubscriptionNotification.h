#pragma once

#include "core/PhotoItem.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace core {

// One delivery of new photos to a subscription. Two deliveries are the same when they were
// made at the same moment, whatever their photos: equality and hash look at `timestamp` alone.
struct SubscriptionNotification {
    QList<Photo> photos;
    QDateTime timestamp;

    friend bool operator==(const SubscriptionNotification& a, const SubscriptionNotification& b)
    {
        return a.timestamp == b.timestamp;
    }

    // "photos" (archive photo objects; one that does not decode fails the whole value; those
    // without exactly two "geo" numbers are then dropped) and "timestamp" (seconds since 1970).
    static std::optional<SubscriptionNotification> decode(const QJsonValue& value);
};

inline size_t qHash(const SubscriptionNotification& notification, size_t seed = 0) noexcept
{
    return qHash(notification.timestamp, seed);
}

// A JSON number of seconds since 1970-01-01 00:00:00 UTC as a UTC date; nothing for anything
// else or a number beyond the dates a QDateTime holds.
std::optional<QDateTime> decodeEpochSeconds(const QJsonValue& value);

} // namespace core
