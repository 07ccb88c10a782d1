#pragma once

#include "core/JsonReading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Readers shared by the decoders of the subscription types.
namespace core::subscriptionjson {

inline std::optional<QString> requiredText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// An optional 64-bit whole number: `readable` is false when the key holds something else than
// a whole number in range, null, or nothing.
struct OptionalInt {
    bool readable = false;
    std::optional<qint64> value;
};

inline OptionalInt optionalInt(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {true, std::nullopt};
    const auto number = json::wholeNumber(value);
    return {number.has_value(), number};
}

template <class T>
std::optional<QList<T>> listOf(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<T> result;
    for (const QJsonValue& element : value.toArray()) {
        auto decoded = T::decode(element);
        if (!decoded)
            return std::nullopt;
        result.append(std::move(*decoded));
    }
    return result;
}

} // namespace core::subscriptionjson
