/*
 * Turns JSON values into whole qint64 or int values, trying the parser's exact integer first and
 * falling back to checking the double.
 */
#include "core/JsonReading.h"


#include <cmath>
#include <limits>

namespace core::json {

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integers that fit are kept exactly by the parser; others arrive as doubles.
    const qint64 asInteger = value.toInteger(std::numeric_limits<qint64>::min());
    // The sentinel is ambiguous. A result other than it is exact, and a result equal to it counts
    // only when the number really is -2^63; anything else, such as 1.5, goes through the double
    // check.
    if (asInteger != std::numeric_limits<qint64>::min() || value.toDouble() == double(asInteger))
        return asInteger;
    return wholeNumber(value.toDouble());
}

std::optional<qint64> wholeNumber(double number)
{
    // The bounds keep the cast defined: 2^63 itself is rejected and -2^63 is accepted.
    if (!std::isfinite(number) || number != std::trunc(number) || number < -0x1.0p63 || number >= 0x1.0p63)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<int> intValue(std::optional<qint64> number)
{
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<int> wholeInt(const QJsonValue& value)
{
    return intValue(wholeNumber(value));
}

} // namespace core::json
