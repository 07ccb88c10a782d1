#pragma once

#include "base/Result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace samplebackend {

// One stored document: its collection, the id the store made, and its typed fields as the
// REST protocol writes them.
struct StoredDocument {
    QString collection;
    QString id;
    QJsonObject fields;
    QString createTime; // RFC 3339, UTC

    // {"name": "projects/<project>/databases/(default)/documents/<collection>/<id>", "fields", "createTime", "updateTime"}
    QJsonObject toJson(const QString& projectId) const;
};

// The document database's contents, in memory, or also in a JSON file when given one (read at
// start, rewritten after every change). Thread-safe.
class DocumentStore {
public:
    explicit DocumentStore(QString file = {});

    // Adds a document with a new random id. Fails when the fields are not typed values.
    base::Result<StoredDocument> add(const QString& collection, const QJsonObject& typedFields);
    QList<StoredDocument> documents(const QString& collection) const;
    std::optional<StoredDocument> document(const QString& collection, const QString& id) const;
    // Changes one document's typed fields in place; false when there is no such document.
    bool update(const QString& collection, const QString& id, const std::function<void(QJsonObject& fields)>& change);
    // Changes every document of the collection; returns how many `change` reported as changed.
    int updateAll(const QString& collection, const std::function<bool(QJsonObject& fields)>& change);
    bool remove(const QString& collection, const QString& id);

    // Why the file could not be read at start, if it could not.
    const QString& loadError() const { return m_loadError; }

private:
    void save() const; // with m_mutex held

    QString m_file;
    QString m_loadError;
    mutable std::mutex m_mutex;
    QList<StoredDocument> m_documents;
};

} // namespace samplebackend
