/*
 * Holds one object's values in a list that runs parallel to its schema's properties, and reads and
 * writes them by property name. defaultValue and convertedValue give a property a value of its
 * Int, Double or String type. When a conversion fails, the property gets its type's default
 * instead.
 */
#include "store/DynamicObject.h"

#include <cmath>
#include <limits>

namespace store {

namespace {
const ObjectSchema& emptySchema()
{
    static const ObjectSchema schema;
    return schema;
}
} // namespace

DynamicObject::DynamicObject(std::shared_ptr<const ObjectSchema> schema) : m_schema(std::move(schema))
{
    for (const Property& p : m_schema->properties)
        m_values.append(defaultValue(p.type));
}

DynamicObject::DynamicObject(std::shared_ptr<const ObjectSchema> schema, QList<Value> values)
    : m_schema(std::move(schema)), m_values(std::move(values))
{
    // Resizing keeps the values in line with the properties. For example, two values for three
    // properties leave the third as a null Value, and extra values are dropped.
    m_values.resize(m_schema->properties.size());
}

const ObjectSchema& DynamicObject::schema() const
{
    // With no schema, every lookup misses, so value returns a null Value and setValue returns
    // false.
    return m_schema ? *m_schema : emptySchema();
}

Value DynamicObject::value(const QString& propertyName) const
{
    const qsizetype i = schema().indexOf(propertyName);
    // An unknown name gives a null Value rather than an error.
    return i < 0 ? Value() : m_values[i];
}

bool DynamicObject::setValue(const QString& propertyName, Value value)
{
    const qsizetype i = schema().indexOf(propertyName);
    if (i < 0)
        return false;
    m_values[i] = std::move(value);
    return true;
}

Value defaultValue(PropertyType type)
{
    switch (type) {
    case PropertyType::Int:
        return qint64(0);
    case PropertyType::Double:
        return 0.0;
    case PropertyType::String:
        return QString();
    }
    return {};
}

Value convertedValue(const Value& value, PropertyType type)
{
    const Value::Variant& v = value.variant();
    switch (type) {
    case PropertyType::Int:
        if (auto i = std::get_if<qint64>(&v))
            return *i;
        if (auto d = std::get_if<double>(&v)) {
            // NaN, infinities and values out of range are rejected before the cast. The double
            // form of the maximum rounds up to 2^63, which is why the upper check is strict. A
            // value in range such as 3.9 truncates to 3.
            if (std::isfinite(*d) && *d >= double(std::numeric_limits<qint64>::min()) && *d < double(std::numeric_limits<qint64>::max()))
                return qint64(*d);
        }
        if (auto t = std::get_if<QString>(&v)) {
            bool ok = false;
            // The text is trimmed, so " 42 " converts to 42, while "4.2" fails to convert and
            // falls through to 0.
            const qint64 i = t->trimmed().toLongLong(&ok);
            if (ok)
                return i;
        }
        break;
    case PropertyType::Double:
        if (auto d = std::get_if<double>(&v))
            return *d;
        if (auto i = std::get_if<qint64>(&v))
            return double(*i);
        if (auto t = std::get_if<QString>(&v)) {
            bool ok = false;
            const double d = t->trimmed().toDouble(&ok);
            if (ok)
                return d;
        }
        break;
    case PropertyType::String:
        if (auto t = std::get_if<QString>(&v))
            return *t;
        if (auto i = std::get_if<qint64>(&v))
            return QString::number(*i);
        // Seventeen significant digits are written so that the text reads back as the same double.
        if (auto d = std::get_if<double>(&v))
            return QString::number(*d, 'g', 17);
        break;
    }
    // Any failed conversion ends here; for example, the text "abc" asked for as Int gives qint64
    // 0.
    return defaultValue(type);
}

} // namespace store
