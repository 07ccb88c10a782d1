#pragma once

#include "store/CollectionChange.h"
#include "store/Configuration.h"
#include "store/DynamicObject.h"
#include "store/NotificationToken.h"
#include "store/ObjectType.h"
#include "store/Predicate.h"

#include "base/Result.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace store {

namespace detail {
class Connection;
}

// An open handle on a database file: an embedded object database over SQLite.
//
// - Objects of each configured type live in a table of their own, in the order they were added.
// - Reads copy the matching objects into a plain list.
// - Changes happen inside a write transaction (write(), or beginWrite() and commitWrite());
//   a transaction in which any change failed, or whose commit fails, is rolled back whole.
// - The file is kept in write-ahead-log mode and every commit is synced, so a committed write
//   survives a crash of the process; a failed write leaves the file as it was.
// - A file that is damaged, not a database, or a database of another program is never
//   changed: every operation on it fails with the store's error.
// - The file holds the user's data: it and its side files are for the owner alone (0600), and
//   so is its folder (0700, made so when the store makes it, else once a store file opens there).
// - observe() reports a query's result asynchronously, first as it is and then after each
//   commit that changes it, whichever handle of the process (on whichever thread) committed.
//
// One handle is used by one thread at a time; open one handle per thread or per call.
class Store {
public:
    static base::Result<std::unique_ptr<Store>> open(const Configuration& configuration = Configuration::defaultConfiguration());
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const Configuration& configuration() const { return m_configuration; }

    // Reading.
    template <Persisted T>
    base::Result<QList<T>> objects(const std::optional<Predicate>& predicate = std::nullopt) const
    {
        const ObjectType<T>& type = T::objectType();
        QList<T> list;
        auto done = read(type.schema(), predicate, [&](qint64 key, const Row& row) {
            T object;
            adopt(object, key);
            type.read(object, row);
            list.append(std::move(object));
        });
        if (!done)
            return base::failure(done.error());
        return list;
    }
    base::Result<QList<DynamicObject>> dynamicObjects(const QString& typeName,
                                                      const std::optional<Predicate>& predicate = std::nullopt) const;

    // Whether `object` is still stored in this file.
    template <Persisted T>
    base::Result<bool> isValid(const T& object) const
    {
        return containsObject(T::objectType().schema(), object);
    }

    // Writing.
    base::Result<void> beginWrite();
    base::Result<void> commitWrite();
    void cancelWrite();
    bool isInWriteTransaction() const { return m_inWrite; }
    // Runs `block` in one write transaction; commits when it succeeds, rolls back when it fails.
    base::Result<void> write(const std::function<base::Result<void>(Store&)>& block);

    // Inside a write transaction: a plain insert (nothing is replaced or merged).
    template <Persisted T>
    base::Result<void> add(const T& object)
    {
        const ObjectType<T>& type = T::objectType();
        return insert(type.schema(), [&](Bindings& bindings) { type.bind(object, bindings); });
    }
    base::Result<void> add(const QString& typeName, const DynamicObject& object);

    // Inside a write transaction: deletes a stored object read from this file.
    template <Persisted T>
    base::Result<void> remove(const T& object)
    {
        return removeObject(T::objectType().schema(), object);
    }

    // Live observation of the objects of a type that match `predicate`.
    template <Persisted T>
    base::Result<NotificationToken> observe(const std::optional<Predicate>& predicate,
                                            std::function<void(const CollectionChange&)> callback)
    {
        return observe(T::objectType().schema(), predicate, std::move(callback));
    }
    base::Result<NotificationToken> observe(const ObjectSchema& schema, const std::optional<Predicate>& predicate,
                                            std::function<void(const CollectionChange&)> callback);

    // The stored shape of a configured type.
    base::Result<ObjectSchema> schema(const QString& typeName) const;

private:
    Store(Configuration configuration, QString canonicalPath, std::unique_ptr<detail::Connection> connection);

    base::Result<void> read(const ObjectSchema& schema, const std::optional<Predicate>& predicate,
                            const std::function<void(qint64, const Row&)>& each) const;
    base::Result<void> insert(const ObjectSchema& schema, const std::function<void(Bindings&)>& bind);
    base::Result<void> removeObject(const ObjectSchema& schema, const Object& object);
    base::Result<bool> containsObject(const ObjectSchema& schema, const Object& object) const;
    base::Result<void> checkType(const ObjectSchema& schema) const;
    base::Result<void> failWrite(base::Error error);
    void adopt(Object& object, qint64 key) const
    {
        object.m_key = key;
        object.m_origin = m_path;
    }

    Configuration m_configuration;
    QString m_path;
    std::unique_ptr<detail::Connection> m_connection;
    bool m_inWrite = false;
    std::optional<base::Error> m_writeError;
    QList<QString> m_changedTables;
};

} // namespace store
