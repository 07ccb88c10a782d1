#include "core/FirestoreService.h"

namespace core {

std::shared_ptr<backend::Firestore> FirestoreService::db()
{
    std::lock_guard lock(mutex_);
    if (!db_)
        db_ = backend::Firestore::firestore();
    return db_;
}

void FirestoreService::addDocument(const QVariantMap& data, const QString& collection, Completion completion)
{
    db()->collection(collection).addDocument(data, std::move(completion));
}

} // namespace core
