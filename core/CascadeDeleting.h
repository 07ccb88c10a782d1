#pragma once

#include "store/Store.h"

#include "base/Result.h"

#include <QList>
#include <QSet>

namespace core {

// The cascading delete of an open store handle, inside its write transaction: each object
// and everything it links to is deleted once; objects already gone are skipped. The store's
// property kinds (numbers and texts) hold no links, so the cascade ends at the objects given.
class CascadeDeleting {
public:
    explicit CascadeDeleting(store::Store& store) : m_store(store) {}

    template <store::Persisted T>
    base::Result<void> cascadeDelete(const T& object)
    {
        return cascadeDelete(QList<T>{object});
    }

    template <store::Persisted T>
    base::Result<void> cascadeDelete(const QList<T>& objects)
    {
        QSet<qint64> deleted;
        for (const T& object : objects) {
            if (deleted.contains(object.objectKey()))
                continue;
            auto valid = m_store.isValid(object);
            if (!valid)
                return base::failure(valid.error());
            if (!*valid)
                continue;
            if (auto removed = m_store.remove(object); !removed)
                return removed;
            deleted.insert(object.objectKey());
        }
        return {};
    }

private:
    store::Store& m_store;
};

} // namespace core
