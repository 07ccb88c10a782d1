#pragma once

#include "backend/App.h"
#include "base/Result.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace http {
class Session;
}

namespace backend {

class Firestore;

// A document the database holds: its id and its path from the database root.
struct DocumentReference {
    QString documentID;
    QString path;
};

class CollectionReference {
public:
    using AddCompletion = std::function<void(base::Result<DocumentReference>)>;

    CollectionReference(std::shared_ptr<Firestore> firestore, QString path);

    const QString& path() const { return m_path; }

    // Adds a document with a new id that the database makes. Values: text, bool, integers (sent
    // as 64-bit integers), floating-point numbers (finite), maps with text keys, lists and null.
    // Anything else fails before sending, as do a list directly inside a list and a field name
    // that is empty or of the reserved form "__name__", which the database would refuse. The completion runs once, on the main thread.
    void addDocument(const QVariantMap& data, AddCompletion completion) const;

private:
    std::shared_ptr<Firestore> m_firestore;
    QString m_path;
};

// The document database of an app, reached over its public REST protocol. May be called from
// any thread; requests are sent and answered on the main thread.
class Firestore : public std::enable_shared_from_this<Firestore> {
public:
    explicit Firestore(std::shared_ptr<App> app);
    ~Firestore();

    // The database of the default app (one per default app, made on first use). Without a
    // default app every write fails with a "not configured" error.
    static std::shared_ptr<Firestore> firestore();

    CollectionReference collection(const QString& path);

private:
    friend class CollectionReference;
    void addDocument(const QString& collectionPath, const QVariantMap& data, CollectionReference::AddCompletion completion);
    void send(const QString& collectionPath, const QVariantMap& data, const CollectionReference::AddCompletion& completion);

    std::shared_ptr<App> m_app;
    std::unique_ptr<http::Session> m_session;
};

} // namespace backend
