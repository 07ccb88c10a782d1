/*
 * Value keeps one alternative in the variant m_value, and each accessor returns its type only when
 * that type is the one held. Otherwise it returns nullopt, so an integer is never read back as a
 * real, nor the reverse.
 */
#include "store/Value.h"

namespace store {

std::optional<qint64> Value::integer() const
{
    if (auto v = std::get_if<qint64>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<double> Value::real() const
{
    if (auto v = std::get_if<double>(&m_value))
        return *v;
    return std::nullopt;
}

std::optional<QString> Value::text() const
{
    if (auto v = std::get_if<QString>(&m_value))
        return *v;
    return std::nullopt;
}

} // namespace store
