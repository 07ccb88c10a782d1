/*
 * Decodes and hashes a subscription. Decoding reads every field with the shared subscription
 * readers and the options, version and notification decoders. If any required field is missing or
 * mistyped, the whole value fails. The hash combines every field, including each notification,
 * whose own hash looks only at its timestamp.
 */
#include "core/Subscription.h"

#include "core/SubscriptionJsonReading.h"

#include <QJsonObject>

namespace core {

using namespace subscriptionjson;

std::optional<Subscription> Subscription::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = requiredText(object, "id");
    const auto params = SubscriptionOptions::decode(object.value(QLatin1String("params")));
    const auto token = requiredText(object, "token");
    const auto url = requiredText(object, "url");
    const auto v = decodeSubscriptionVersion(object.value(QLatin1String("v")));
    const auto title = requiredText(object, "title");
    const auto date = decodeEpochSeconds(object.value(QLatin1String("date")));
    const auto list = listOf<SubscriptionNotification>(object.value(QLatin1String("list")));
    const auto newCount = optionalInt(object, "newCount");
    const auto originalCount = optionalInt(object, "originalCount");
    // All readers run before this single check, so one bad field does not stop the remaining
    // reads, but it still fails the whole value.
    if (!id || !params || !token || !url || !v || !title || !date || !list || !newCount.readable || !originalCount.readable)
        return std::nullopt;
    return Subscription{*id, *params, *token, *url, *v, *title, *date, *list, newCount.value, originalCount.value};
}

size_t qHash(const Subscription& s, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, s.id);
    seed = combine(seed, s.params);
    seed = combine(seed, s.token);
    seed = combine(seed, s.url);
    seed = combine(seed, int(s.v));
    seed = combine(seed, s.title);
    seed = combine(seed, s.date);
    for (const SubscriptionNotification& notification : s.list)
        seed = combine(seed, notification);
    // Hashing presence and value separately keeps a missing count apart from a count of 0: nullopt
    // combines (false, 0), while 0 combines (true, 0).
    for (const std::optional<qint64>& count : {s.newCount, s.originalCount}) {
        seed = combine(seed, count.has_value());
        seed = combine(seed, count.value_or(0));
    }
    return seed;
}

} // namespace core
