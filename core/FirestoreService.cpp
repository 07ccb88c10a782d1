/*
 * Adds documents to a named collection of the default Firestore database, which is fetched once
 * under the mutex on first use and then shared.
 */
#include "core/FirestoreService.h"

namespace core {

std::shared_ptr<backend::Firestore> FirestoreService::db()
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        m_db = backend::Firestore::firestore();
    return m_db;
}

void FirestoreService::addDocument(const QVariantMap& data, const QString& collection, Completion completion)
{
    db()->collection(collection).addDocument(data, std::move(completion));
}

} // namespace core
