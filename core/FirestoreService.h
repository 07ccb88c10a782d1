#pragma once

#include "core/FirestoreLayer.h"

#include <mutex>

namespace core {

class FirestoreService final : public FirestoreLayer {
public:
    void addDocument(const QVariantMap& data, const QString& collection, Completion completion) override;

private:
    std::shared_ptr<backend::Firestore> db();

    std::mutex m_mutex;
    std::shared_ptr<backend::Firestore> m_db; // the default app's database, from the first write on
};

} // namespace core
