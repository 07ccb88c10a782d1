#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace core {

// The archive request a subscription repeats: the method name and its params text.
struct SubscriptionOptions {
    QString method;
    QString params;

    friend bool operator==(const SubscriptionOptions&, const SubscriptionOptions&) = default;

    // Both keys are required texts.
    static std::optional<SubscriptionOptions> decode(const QJsonValue& value);
};

inline size_t qHash(const SubscriptionOptions& options, size_t seed = 0) noexcept
{
    return qHashMulti(seed, options.method, options.params);
}

} // namespace core
