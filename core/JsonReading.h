#pragma once

#include <QJsonValue>

#include <optional>

namespace core::json {

// A JSON number that is a whole value within the range of T; text, fractions and
// anything else give nothing.
std::optional<qint64> wholeNumber(const QJsonValue& value);
std::optional<int> wholeInt(const QJsonValue& value);

// The same for a number read as a double: a whole value from -2^63 up to, not including, 2^63.
std::optional<qint64> wholeNumber(double number);
// A whole number that fits an int.
std::optional<int> intValue(std::optional<qint64> number);

} // namespace core::json
