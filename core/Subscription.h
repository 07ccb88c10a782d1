#pragma once

#include "core/SubscriptionNotification.h"
#include "core/SubscriptionOptions.h"
#include "core/SubscriptionVersion.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace core {

// One map-area subscription as the cloud functions return it.
struct Subscription {
    QString id;
    SubscriptionOptions params;
    QString token;
    QString url;
    SubscriptionVersion v = SubscriptionVersion::v1;
    QString title;
    QDateTime date;
    QList<SubscriptionNotification> list;
    std::optional<qint64> newCount;
    std::optional<qint64> originalCount;

    friend bool operator==(const Subscription&, const Subscription&) = default;

    // Every key but "newCount" and "originalCount" is required; those two may be missing or
    // null, but not of another type. "date" is seconds since 1970.
    static std::optional<Subscription> decode(const QJsonValue& value);
};

size_t qHash(const Subscription& subscription, size_t seed = 0) noexcept;

} // namespace core
