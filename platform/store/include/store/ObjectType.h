#pragma once

#include "store/Object.h"
#include "store/Property.h"
#include "store/Row.h"

#include <QList>

#include <concepts>
#include <initializer_list>
#include <type_traits>
#include <variant>

namespace store {

// The description of a persisted C++ type, written once: its name and, for each property,
// the member that holds it. Members are qint64, double or QString.
//
//     struct Dog : store::Object {
//         qint64 age = 0;
//         QString name;
//         static const store::ObjectType<Dog>& objectType();
//     };
//     const store::ObjectType<Dog>& Dog::objectType()
//     {
//         static const store::ObjectType<Dog> type("Dog", {store::field("age", &Dog::age), store::field("name", &Dog::name)});
//         return type;
//     }
template <class T>
class ObjectType {
public:
    // A property and the member that holds it.
    struct Field {
        Property property;
        std::variant<qint64 T::*, double T::*, QString T::*> member;
    };

    ObjectType(QString name, std::initializer_list<Field> fields) : m_fields(fields)
    {
        m_schema.name = std::move(name);
        for (const Field& f : m_fields)
            m_schema.properties.append(f.property);
    }

    const ObjectSchema& schema() const { return m_schema; }

    void read(T& object, const Row& row) const
    {
        for (int i = 0; i < m_fields.size(); ++i) {
            const auto& member = m_fields[i].member;
            if (auto text = std::get_if<QString T::*>(&member))
                object.*(*text) = row.text(i);
            else if (auto integer = std::get_if<qint64 T::*>(&member))
                object.*(*integer) = row.integer(i);
            else
                object.*std::get<double T::*>(member) = row.real(i);
        }
    }

    void bind(const T& object, Bindings& bindings) const
    {
        for (int i = 0; i < m_fields.size(); ++i) {
            const auto& member = m_fields[i].member;
            if (auto text = std::get_if<QString T::*>(&member))
                bindings.setText(i, object.*(*text));
            else if (auto integer = std::get_if<qint64 T::*>(&member))
                bindings.setInteger(i, object.*(*integer));
            else
                bindings.setReal(i, object.*std::get<double T::*>(member));
        }
    }

private:
    ObjectSchema m_schema;
    QList<Field> m_fields;
};

template <class T, class M>
typename ObjectType<T>::Field field(QString name, M T::*member)
{
    static_assert(std::is_same_v<M, qint64> || std::is_same_v<M, double> || std::is_same_v<M, QString>,
                  "persisted members are qint64, double or QString");
    constexpr PropertyType type = std::is_same_v<M, qint64> ? PropertyType::Int
        : std::is_same_v<M, double>                         ? PropertyType::Double
                                                            : PropertyType::String;
    return {{std::move(name), type}, member};
}

// A persisted type: derived from Object and described by a static objectType().
template <class T>
concept Persisted = std::derived_from<T, Object> && requires {
    { T::objectType() } -> std::same_as<const ObjectType<T>&>;
};

} // namespace store
