#pragma once

#include "backend/Firestore.h"
#include "base/Result.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace core {

// Writes documents into the cloud document database.
class FirestoreLayer {
public:
    using Initializer = std::function<std::shared_ptr<FirestoreLayer>()>;
    using Completion = std::function<void(base::Result<backend::DocumentReference>)>;

    virtual ~FirestoreLayer() = default;

    // Adds `data` as a new document of `collection`; the completion receives the new document's
    // reference or the database client's error, once, on the client's thread.
    virtual void addDocument(const QVariantMap& data, const QString& collection, Completion completion) = 0;
};

} // namespace core
