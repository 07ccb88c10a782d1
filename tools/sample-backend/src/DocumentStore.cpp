/*
 * Keeps documents of typed fields in memory, grouped by collection name, and optionally mirrors
 * them to a JSON file. The constructor loads the file once. Each method that changes a document
 * then rewrites the whole file through save while holding m_mutex, which also guards reads. Fields
 * are kept in their typed form and are checked with plainFields when loaded and when added.
 */
#include "samplebackend/DocumentStore.h"

#include "samplebackend/FirestoreValue.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>

namespace samplebackend {

namespace {

// A 20-character id of letters and digits, as the document database makes them.
QString newDocumentId()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < 20; ++i)
        id += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return id;
}

} // namespace

QJsonObject StoredDocument::toJson(const QString& projectId) const
{
    // No separate update time is kept, so both stamps show the creation time.
    return {{"name", QString("projects/%1/databases/(default)/documents/%2/%3").arg(projectId, collection, id)},
            {"fields", fields},
            {"createTime", createTime},
            {"updateTime", createTime}};
}

DocumentStore::DocumentStore(QString file)
    : m_file(std::move(file))
{
    // An empty path keeps the store in memory only; save skips writing for the same reason.
    if (m_file.isEmpty())
        return;
    QFile in(m_file);
    if (!in.exists())
        return;
    if (!in.open(QIODevice::ReadOnly)) {
        m_loadError = in.errorString();
        return;
    }
    const QJsonDocument json = QJsonDocument::fromJson(in.readAll());
    if (!json.isArray()) {
        m_loadError = "the store file is not a JSON array of documents";
        return;
    }
    for (const QJsonValue& element : json.array()) {
        const QJsonObject object = element.toObject();
        StoredDocument document{object.value("collection").toString(), object.value("id").toString(),
                                object.value("fields").toObject(), object.value("createTime").toString()};
        if (document.collection.isEmpty() || document.id.isEmpty() || !plainFields(document.fields)) {
            m_loadError = "the store file holds a malformed document";
            // One bad document discards all the ones already loaded, leaving an empty store with
            // m_loadError set.
            m_documents.clear();
            return;
        }
        m_documents.append(document);
    }
}

base::Result<StoredDocument> DocumentStore::add(const QString& collection, const QJsonObject& typedFields)
{
    // Validation runs before the lock is taken, so a failure adds nothing and writes nothing.
    if (auto plain = plainFields(typedFields); !plain)
        return base::failure(plain.error());
    StoredDocument document{collection, newDocumentId(), typedFields,
                            QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)};
    std::lock_guard lock(m_mutex);
    m_documents.append(document);
    // Every add rewrites the whole file, so its cost grows with the size of the store.
    save();
    return document;
}

QList<StoredDocument> DocumentStore::documents(const QString& collection) const
{
    std::lock_guard lock(m_mutex);
    QList<StoredDocument> result;
    for (const StoredDocument& document : m_documents) {
        if (document.collection == collection)
            result.append(document);
    }
    return result;
}

std::optional<StoredDocument> DocumentStore::document(const QString& collection, const QString& id) const
{
    std::lock_guard lock(m_mutex);
    for (const StoredDocument& document : m_documents) {
        if (document.collection == collection && document.id == id)
            return document;
    }
    return std::nullopt;
}

bool DocumentStore::update(const QString& collection, const QString& id, const std::function<void(QJsonObject&)>& change)
{
    std::lock_guard lock(m_mutex);
    for (StoredDocument& document : m_documents) {
        if (document.collection == collection && document.id == id) {
            // Only the first matching document changes, and change runs while the lock is held.
            change(document.fields);
            save();
            return true;
        }
    }
    return false;
}

int DocumentStore::updateAll(const QString& collection, const std::function<bool(QJsonObject&)>& change)
{
    std::lock_guard lock(m_mutex);
    int changed = 0;
    for (StoredDocument& document : m_documents) {
        // change reports whether it altered the fields; the file is rewritten once, and only if at
        // least one did.
        if (document.collection == collection && change(document.fields))
            ++changed;
    }
    if (changed > 0)
        save();
    return changed;
}

bool DocumentStore::remove(const QString& collection, const QString& id)
{
    std::lock_guard lock(m_mutex);
    // Drops every document matching both collection and id, then saves if any were removed.
    const auto removed = m_documents.removeIf([&](const StoredDocument& d) { return d.collection == collection && d.id == id; });
    if (removed > 0)
        save();
    return removed > 0;
}

// Callers hold m_mutex. QSaveFile writes to a temporary file and replaces the target only on
// commit, so a failed write leaves the old file whole.
void DocumentStore::save() const
{
    if (m_file.isEmpty())
        return;
    QJsonArray array;
    for (const StoredDocument& document : m_documents)
        array.append(QJsonObject{{"collection", document.collection}, {"id", document.id}, {"fields", document.fields},
                                 {"createTime", document.createTime}});
    QSaveFile out(m_file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QJsonDocument(array).toJson());
        out.commit();
    }
}

} // namespace samplebackend
