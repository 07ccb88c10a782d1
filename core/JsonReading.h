#pragma once

#include <QJsonValue>
#include <QList>

#include <optional>

namespace core::json {

// A JSON number that is a whole value within the range of T; text, fractions and
// anything else give nothing.
std::optional<qint64> wholeNumber(const QJsonValue& value);
std::optional<int> wholeInt(const QJsonValue& value);

// A JSON array of numbers; nothing when it is not an array or any element is not a number.
std::optional<QList<double>> numbers(const QJsonValue& value);

} // namespace core::json
