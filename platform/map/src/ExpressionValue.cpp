/*
 * Implements ExpressionValue's behaviour: building from JSON, the error value, conversion to text,
 * truthiness, equality and type names. Text follows JavaScript conventions: numbers are written as
 * Number.prototype.toString writes them, colours as rgba() with 0–255 channels, and arrays as
 * JSON. Arrays are held behind a shared pointer to a const array, and array() returns a pointer
 * into that storage. Null and error both convert to empty text and are both falsy, yet they
 * compare unequal because their types differ.
 */
#include "map/ExpressionValue.h"

#include <QJsonArray>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace map {

namespace {

// A number as JavaScript's Number.prototype.toString writes it: the shortest digits that read
// back the same value, plain for exponents from -7 to 20, in exponent form otherwise.
QString javaScriptNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // -0 compares equal to 0, so it also prints "0", as in JavaScript.
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    // Scientific to_chars without a precision gives the shortest digits that round-trip, for
    // example 1234.5 as "1.2345e+03"; the sign is added separately.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific);
    const std::string_view text(buffer, std::size_t(written.ptr - buffer));
    const auto e = text.find('e');
    // The mantissa digits without the point, "12345" for that example, so k = 5 and n = 4.
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int k = int(digits.size());
    const int n = exponent + 1; // the decimal point sits after n digits
    std::string out = value < 0 ? "-" : "";
    // A whole number: "1.5e+03" gives digits "15" and n = 4, so the result is "1500"; at 1e21, n
    // is 22 and the exponent form is used.
    if (k <= n && n <= 21) {
        out += digits + std::string(std::size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, std::size_t(n)) + '.' + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        // Exponent form, for example "1.5e-7" or "1e+21"; the point appears only when there is
        // more than one digit.
        out += digits.substr(0, 1);
        if (k > 1)
            out += '.' + digits.substr(1);
        out += (n - 1 >= 0 ? "e+" : "e-") + std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out);
}

QString jsonText(const ExpressionValue& value)
{
    switch (value.type()) {
    case ExpressionValue::Type::String: {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : *value.string()) {
            if (c == u'"' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        return quoted + u'"';
    }
    case ExpressionValue::Type::Null:
        return QStringLiteral("null");
    case ExpressionValue::Type::Array: {
        QString text = QStringLiteral("[");
        for (const auto& item : *value.array())
            text += (text.size() > 1 ? QStringLiteral(",") : QString()) + jsonText(item);
        return text + u']';
    }
    default:
        // Numbers, booleans and colours take their toString text.
        return value.toString();
    }
}

} // namespace

ExpressionValue ExpressionValue::error()
{
    ExpressionValue value;
    // The error state is set directly in the variant.
    value.m_value = Error{};
    return value;
}

// Every JSON number becomes a double, arrays convert item by item, and objects, null and undefined
// all become the null value.
ExpressionValue ExpressionValue::fromJson(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double:
        return json.toDouble();
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        const QJsonArray array = json.toArray();
        ExpressionArray values;
        values.reserve(std::size_t(array.size()));
        for (const auto& item : array)
            values.push_back(fromJson(item));
        return values;
    }
    default:
        return {};
    }
}

const ExpressionArray* ExpressionValue::array() const
{
    // get_if yields null for any other alternative, so a non-array returns nullptr.
    const auto* shared = std::get_if<std::shared_ptr<const ExpressionArray>>(&m_value);
    return shared ? shared->get() : nullptr;
}

QString ExpressionValue::toString() const
{
    switch (type()) {
    case Type::Null:
    case Type::Error:
        return {};
    case Type::Boolean:
        return *boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Number:
        return javaScriptNumber(*number());
    case Type::String:
        return *string();
    case Type::Color: {
        // Channels are written as 0–255 integers and alpha as a JavaScript number, so opaque red
        // is "rgba(255,0,0,1)".
        const QColor c = *color();
        return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue())
            .arg(javaScriptNumber(double(c.alphaF())));
    }
    case Type::Array:
        return jsonText(*this);
    }
    // Reached only for a type value outside the enum.
    return {};
}

bool ExpressionValue::isTruthy() const
{
    switch (type()) {
    case Type::Null:
    case Type::Error:
        return false;
    case Type::Boolean:
        return *boolean();
    case Type::Number:
        // 0, -0 and NaN are falsy, as in JavaScript.
        return *number() != 0 && !std::isnan(*number());
    case Type::String:
        // Only the empty string is a falsy string; colours and arrays, even empty ones, are
        // truthy.
        return !string()->isEmpty();
    case Type::Color:
    case Type::Array:
        return true;
    }
    return false;
}

bool operator==(const ExpressionValue& a, const ExpressionValue& b)
{
    // Values of different types are never equal, so the number 1 is not equal to true.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case ExpressionValue::Type::Null:
    case ExpressionValue::Type::Error:
        return true;
    case ExpressionValue::Type::Boolean:
        return *a.boolean() == *b.boolean();
    case ExpressionValue::Type::Number:
        return *a.number() == *b.number();
    case ExpressionValue::Type::String:
        return *a.string() == *b.string();
    case ExpressionValue::Type::Color:
        // Compared through their RGBA64 values rather than QColor's own ==, which also compares
        // the colour spec.
        return a.color()->rgba64() == b.color()->rgba64();
    case ExpressionValue::Type::Array:
        // Vector equality compares elements through this operator, so arrays holding NaN are never
        // equal.
        return *a.array() == *b.array();
    }
    return false;
}

// Error, and any out-of-range value, fall through to "error" after the switch.
QString typeName(ExpressionValue::Type type)
{
    switch (type) {
    case ExpressionValue::Type::Null:
        return QStringLiteral("null");
    case ExpressionValue::Type::Boolean:
        return QStringLiteral("boolean");
    case ExpressionValue::Type::Number:
        return QStringLiteral("number");
    case ExpressionValue::Type::String:
        return QStringLiteral("string");
    case ExpressionValue::Type::Color:
        return QStringLiteral("color");
    case ExpressionValue::Type::Array:
        return QStringLiteral("array");
    case ExpressionValue::Type::Error:
        break;
    }
    return QStringLiteral("error");
}

} // namespace map
