#pragma once

#include "store/Object.h"
#include "store/Property.h"
#include "store/Row.h"

#include <QList>

#include <concepts>
#include <functional>
#include <initializer_list>
#include <type_traits>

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
    struct Field {
        Property property;
        std::function<void(T&, const Row&, int)> read;
        std::function<void(const T&, Bindings&, int)> bind;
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
        for (int i = 0; i < m_fields.size(); ++i)
            m_fields[i].read(object, row, i);
    }

    void bind(const T& object, Bindings& bindings) const
    {
        for (int i = 0; i < m_fields.size(); ++i)
            m_fields[i].bind(object, bindings, i);
    }

private:
    ObjectSchema m_schema;
    QList<Field> m_fields;
};

template <class T, class M>
typename ObjectType<T>::Field field(QString name, M T::*member)
{
    if constexpr (std::is_same_v<M, qint64>) {
        return {{std::move(name), PropertyType::Int},
                [member](T& o, const Row& r, int i) { o.*member = r.integer(i); },
                [member](const T& o, Bindings& b, int i) { b.setInteger(i, o.*member); }};
    } else if constexpr (std::is_same_v<M, double>) {
        return {{std::move(name), PropertyType::Double},
                [member](T& o, const Row& r, int i) { o.*member = r.real(i); },
                [member](const T& o, Bindings& b, int i) { b.setReal(i, o.*member); }};
    } else {
        static_assert(std::is_same_v<M, QString>, "persisted members are qint64, double or QString");
        return {{std::move(name), PropertyType::String},
                [member](T& o, const Row& r, int i) { o.*member = r.text(i); },
                [member](const T& o, Bindings& b, int i) { b.setText(i, o.*member); }};
    }
}

// A persisted type: derived from Object and described by a static objectType().
template <class T>
concept Persisted = std::derived_from<T, Object> && requires {
    { T::objectType() } -> std::same_as<const ObjectType<T>&>;
};

} // namespace store
