/*
 * Writes new documents to the app's database. CollectionReference::addDocument hands the call to
 * Firestore, which queues it on the main thread. send() then encodes the values, builds the
 * collection's address below the database root and posts the fields with the API key. It turns the
 * reply into a DocumentReference, or into an error with the call's secrets hidden. The HTTP
 * session is made on the first send and reused for later ones.
 */
#include "backend/Firestore.h"

#include "DefaultInstance.h"
#include "Endpoint.h"
#include "FirestoreValues.h"
#include "backend/Errors.h"
#include "dispatch/MainQueue.h"
#include "http/Session.h"

#include <QCoreApplication>
#include <QJsonObject>


namespace backend {

namespace {

// Each write gets this deadline, used for both the request and the resource timeouts of the
// session.
constexpr std::chrono::seconds kWriteDeadline{60};

// The document's id and its path below ".../documents/" from the "name" the database answers with.
std::optional<DocumentReference> documentReference(const QJsonObject& document)
{
    // For example, ".../documents/rooms/abc" gives the path "rooms/abc" and the id "abc". A name
    // without "/documents/", or one ending in a slash, gives nothing.
    const QString name = document.value(QLatin1String("name")).toString();
    const QString marker = QStringLiteral("/documents/");
    const qsizetype at = name.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const QString path = name.mid(at + marker.size());
    const QString id = path.section(u'/', -1);
    if (id.isEmpty())
        return std::nullopt;
    return DocumentReference{id, path};
}

} // namespace

CollectionReference::CollectionReference(std::shared_ptr<Firestore> firestore, QString path)
    : m_firestore(std::move(firestore)), m_path(std::move(path))
{
}

void CollectionReference::addDocument(const QVariantMap& data, AddCompletion completion) const
{
    m_firestore->addDocument(m_path, data, std::move(completion));
}

Firestore::Firestore(std::shared_ptr<App> app)
    : m_app(std::move(app))
{
}

Firestore::~Firestore() = default;

std::shared_ptr<Firestore> Firestore::firestore()
{
    return detail::defaultInstance<Firestore>([](const std::shared_ptr<App>& app) { return std::make_shared<Firestore>(app); });
}

CollectionReference Firestore::collection(const QString& path)
{
    return CollectionReference(shared_from_this(), path);
}

void Firestore::addDocument(const QString& collectionPath, const QVariantMap& data, CollectionReference::AddCompletion completion)
{
    // The lambda holds a shared pointer to this Firestore, so the object lives until the queued
    // send has run, whichever thread made the call.
    dispatch::MainQueue::async([self = shared_from_this(), collectionPath, data, completion = std::move(completion)] {
        self->send(collectionPath, data, completion);
    });
}

void Firestore::send(const QString& collectionPath, const QVariantMap& data, const CollectionReference::AddCompletion& completion)
{
    // Encoding comes first, so a value that can't be stored fails without any network work.
    const auto fields = detail::firestoreFields(data);
    if (!fields)
        return completion(base::failure(fields.error()));
    // Without an app the project segment is empty, but endpoint() still fails with "not
    // configured", because it checks the app before the segments.
    QStringList segments{QStringLiteral("v1"), QStringLiteral("projects"), m_app ? m_app->options().projectId : QString(),
                         QStringLiteral("databases"), QStringLiteral("(default)"), QStringLiteral("documents")};
    // The collection path is split on '/', so "rooms/abc/messages" becomes three segments, each
    // checked by endpoint(). An empty part, as in "rooms//x", fails as an invalid path.
    segments += collectionPath.split(u'/');
    const auto url = detail::endpoint(m_app, m_app ? m_app->options().databaseUrl : QUrl(), kFirestoreErrorDomain, segments);
    if (!url)
        return completion(base::failure(url.error()));
    if (!m_session)
        m_session = std::make_unique<http::Session>(detail::sessionConfiguration(kWriteDeadline));
    // m_app is not null here, because endpoint() has already failed without an app.
    const auto request = detail::jsonPost(*url, QJsonObject{{QLatin1String("fields"), *fields}}, m_app->options().apiKey);
    // The secrets are taken from the data as given, so any long token or key text that the server
    // echoes in an error is blanked.
    const auto secrets = detail::callSecrets(m_app, QJsonObject::fromVariantMap(data));
    m_session->send(request, [completion, secrets](base::Result<http::Response> reply) {
        if (!reply)
            return completion(base::failure(reply.error()));
        // Any status outside 200–299 becomes an error, taken from the reply's error body or from
        // the status itself.
        if (reply->statusCode < 200 || reply->statusCode > 299)
            return completion(base::failure(detail::replyError(kFirestoreErrorDomain, *reply, secrets)));
        const auto document = detail::jsonObject(reply->data);
        const auto reference = document ? documentReference(*document) : std::nullopt;
        if (!reference)
            return completion(base::failure(makeError(kFirestoreErrorDomain, ErrorCode::Internal,
                                                      QCoreApplication::translate("backend", "Unexpected response from the database"))));
        completion(*reference);
    });
}

} // namespace backend
