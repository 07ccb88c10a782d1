#pragma once

#include <QColor>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

namespace map {

class ExpressionValue;
using ExpressionArray = std::vector<ExpressionValue>;

// A value of a style expression: null, a boolean, a number, a string, a colour or an array of
// values; or the error an expression yields for input of the wrong kind (a property then keeps
// its default, a filter matches nothing). Copying never allocates: strings share their data and
// arrays are shared and immutable.
class ExpressionValue {
public:
    enum class Type { Null, Boolean, Number, String, Color, Array, Error };

    ExpressionValue() = default;
    ExpressionValue(bool value) : m_value(value) {}
    ExpressionValue(double value) : m_value(value) {}
    ExpressionValue(int value) : m_value(double(value)) {}
    ExpressionValue(qint64 value) : m_value(double(value)) {}
    ExpressionValue(quint64 value) : m_value(double(value)) {}
    ExpressionValue(QString value) : m_value(std::move(value)) {}
    ExpressionValue(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}
    ExpressionValue(QColor value) : m_value(value) {}
    ExpressionValue(ExpressionArray values) : m_value(std::make_shared<const ExpressionArray>(std::move(values))) {}

    static ExpressionValue error();
    // JSON null, booleans, numbers, strings and arrays of them; an object becomes null.
    static ExpressionValue fromJson(const QJsonValue& json);

    Type type() const { return Type(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isError() const { return type() == Type::Error; }

    // The value held, or nullptr when it is of another type.
    const bool* boolean() const { return std::get_if<bool>(&m_value); }
    const double* number() const { return std::get_if<double>(&m_value); }
    const QString* string() const { return std::get_if<QString>(&m_value); }
    const QColor* color() const { return std::get_if<QColor>(&m_value); }
    const ExpressionArray* array() const;

    // The text that the expression language's "to-string" makes of it: "" for null, "true" or
    // "false", numbers as JavaScript writes them, colours as "rgba(r,g,b,a)", arrays as JSON.
    QString toString() const;
    // "to-boolean": false for null, false, 0, NaN and "", true otherwise.
    bool isTruthy() const;

    // Strict equality: values of different types are never equal; numbers compare by value.
    friend bool operator==(const ExpressionValue& a, const ExpressionValue& b);

private:
    struct Error {
        friend bool operator==(Error, Error) { return true; }
    };

    std::variant<std::monostate, bool, double, QString, QColor, std::shared_ptr<const ExpressionArray>, Error> m_value;
};

// The name of a value type as the expression language's "typeof" gives it ("null", "boolean",
// "number", "string", "color", "array", "error").
QString typeName(ExpressionValue::Type type);

} // namespace map
