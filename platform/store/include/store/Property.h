#pragma once

#include <QList>
#include <QString>

namespace store {

enum class PropertyType { Int, Double, String };

// A property of a persisted object type: its name and the kind of value it holds.
// A new object holds the default of its type: 0, 0.0 or the empty text.
struct Property {
    QString name;
    PropertyType type = PropertyType::Int;

    friend bool operator==(const Property&, const Property&) = default;
};

// The shape of a persisted object type: its name and its properties in declared order.
// Names start with a letter and hold only letters, digits and '_'.
struct ObjectSchema {
    QString name;
    QList<Property> properties;

    // Index of the property named `name`, or -1.
    qsizetype indexOf(const QString& propertyName) const;

    friend bool operator==(const ObjectSchema&, const ObjectSchema&) = default;
};

} // namespace store
