#pragma once

#include "core/CascadeDeleting.h"

#include "store/Store.h"

#include "base/Result.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace core {

// The local object store. Each operation takes the persisted type first (as the template
// argument), runs to its end before it returns, and passes the store's error on unchanged.
// Implementations provide the two primitives, read() and write(); the typed operations are
// built on them.
class Database {
public:
    using Initializer = std::function<std::shared_ptr<Database>()>;
    using Block = std::function<base::Result<void>(store::Store&)>;

    virtual ~Database() = default;

    // Runs `block` with a freshly opened store handle, outside any transaction.
    virtual base::Result<void> read(const Block& block) = 0;
    // Runs `block` with a freshly opened store handle inside one write transaction.
    virtual base::Result<void> write(const Block& block) = 0;

    // All records of the type, or those matching `predicate`, copied into a plain list in
    // the store's order.
    template <store::Persisted T>
    base::Result<QList<T>> objects(const std::optional<store::Predicate>& predicate = std::nullopt)
    {
        QList<T> list;
        auto done = read([&](store::Store& store) -> base::Result<void> {
            auto found = store.objects<T>(predicate);
            if (!found)
                return base::failure(found.error());
            list = std::move(*found);
            return {};
        });
        if (!done)
            return base::failure(done.error());
        return list;
    }

    // Inserts the record; nothing is replaced or merged.
    template <store::Persisted T>
    base::Result<void> add(const T& object)
    {
        return write([&](store::Store& store) { return store.add(object); });
    }

    // Inserts every record of the list in one write transaction.
    template <store::Persisted T>
    base::Result<void> add(const QList<T>& objects)
    {
        return write([&](store::Store& store) -> base::Result<void> {
            for (const T& object : objects) {
                if (auto added = store.add(object); !added)
                    return added;
            }
            return {};
        });
    }

    // Deletes the record in one write transaction.
    template <store::Persisted T>
    base::Result<void> deleteObject(const T& object)
    {
        return write([&](store::Store& store) { return store.remove(object); });
    }

    // Deletes the records and everything they link to, in one write transaction.
    template <store::Persisted T>
    base::Result<void> cascadeDelete(const QList<T>& objects)
    {
        return write([&](store::Store& store) { return CascadeDeleting(store).cascadeDelete(objects); });
    }

    // Registers a live observation of the matching records: `callback` runs later (never inside
    // this call), on a thread of the store's, with the initial result and again after every
    // committed change that touches it. The token keeps the observation alive.
    template <store::Persisted T>
    base::Result<store::NotificationToken> observe(const std::optional<store::Predicate>& predicate,
                                                   std::function<void(const store::CollectionChange&)> callback)
    {
        std::optional<store::NotificationToken> token;
        auto done = read([&](store::Store& store) -> base::Result<void> {
            auto registered = store.observe<T>(predicate, std::move(callback));
            if (!registered)
                return base::failure(registered.error());
            token = std::move(*registered);
            return {};
        });
        if (!done)
            return base::failure(done.error());
        return std::move(*token);
    }
};

} // namespace core
