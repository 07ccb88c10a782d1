#pragma once

#include "core/FirestoreLayer.h"

#include <mutex>

namespace core {

class FirestoreService final : public FirestoreLayer {
public:
    void addDocument(const QVariantMap& data, const QString& collection, Completion completion) override;

private:
    std::shared_ptr<backend::Firestore> db();

    std::mutex mutex_;
    std::shared_ptr<backend::Firestore> db_; // the default app's database, from the first write on
};

} // namespace core
