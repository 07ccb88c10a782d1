#pragma once

#include <QByteArray>
#include <QString>

#include <concepts>
#include <optional>
#include <variant>

namespace store {

// One stored value: nothing, a 64-bit integer, a double, a text or bytes. Integers of any
// width convert to the 64-bit form; C strings become texts.
class Value {
public:
    using Variant = std::variant<std::monostate, qint64, double, QString, QByteArray>;

    Value() = default;
    template <std::integral I>
    Value(I integer) : m_value(static_cast<qint64>(integer)) {}
    template <std::floating_point F>
    Value(F real) : m_value(static_cast<double>(real)) {}
    Value(QString text) : m_value(std::move(text)) {}
    Value(const char* text) : m_value(QString::fromUtf8(text)) {}
    Value(QByteArray data) : m_value(std::move(data)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    bool isDouble() const { return std::holds_alternative<double>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isData() const { return std::holds_alternative<QByteArray>(m_value); }

    // The value in the asked form, or nothing when it holds another kind.
    std::optional<qint64> integer() const;
    std::optional<double> real() const;
    std::optional<QString> text() const;

    const Variant& variant() const { return m_value; }

    friend bool operator==(const Value&, const Value&) = default;

private:
    Variant m_value;
};

} // namespace store
