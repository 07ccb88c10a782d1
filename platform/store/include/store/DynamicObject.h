#pragma once

#include "store/Property.h"
#include "store/Value.h"

#include <QList>

#include <memory>

namespace store {

// An object read or written by property name, without a C++ type of its own: what a
// migration sees of a stored object in its old and new shape, and how a program writes
// objects of a type it has no class for.
class DynamicObject {
public:
    DynamicObject() = default;
    // An object of `schema` holding each property's default value.
    explicit DynamicObject(std::shared_ptr<const ObjectSchema> schema);
    DynamicObject(std::shared_ptr<const ObjectSchema> schema, QList<Value> values);

    const ObjectSchema& schema() const;

    // The value of the property, or a null value when the type has no such property.
    Value value(const QString& propertyName) const;
    // Sets the value of a property the type has; returns false (and changes nothing) otherwise.
    bool setValue(const QString& propertyName, Value value);

    const QList<Value>& values() const { return m_values; }

private:
    std::shared_ptr<const ObjectSchema> m_schema;
    QList<Value> m_values;
};

// The default value of a property type: 0, 0.0 or the empty text.
Value defaultValue(PropertyType type);

// `value` converted to `type` where that keeps its meaning (integers and doubles into each
// other, numeric texts into numbers, numbers into texts); the type's default otherwise.
Value convertedValue(const Value& value, PropertyType type);

} // namespace store
