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

// The document's id and its path below ".../documents/" from the "name" the database answers with.
std::optional<DocumentReference> documentReference(const QJsonObject& document)
{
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
    : firestore_(std::move(firestore)), path_(std::move(path))
{
}

void CollectionReference::addDocument(const QVariantMap& data, AddCompletion completion) const
{
    firestore_->addDocument(path_, data, std::move(completion));
}

Firestore::Firestore(std::shared_ptr<App> app)
    : app_(std::move(app))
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
    dispatch::MainQueue::async([self = shared_from_this(), collectionPath, data, completion = std::move(completion)] {
        self->send(collectionPath, data, completion);
    });
}

void Firestore::send(const QString& collectionPath, const QVariantMap& data, const CollectionReference::AddCompletion& completion)
{
    const auto fields = detail::firestoreFields(data);
    if (!fields)
        return completion(base::failure(fields.error()));
    QStringList segments{QStringLiteral("v1"), QStringLiteral("projects"), app_ ? app_->options().projectId : QString(),
                         QStringLiteral("databases"), QStringLiteral("(default)"), QStringLiteral("documents")};
    segments += collectionPath.split(u'/');
    const auto url = detail::endpoint(app_, kFirestoreErrorDomain, segments);
    if (!url)
        return completion(base::failure(url.error()));
    if (!session_)
        session_ = std::make_unique<http::Session>();
    const auto request = detail::jsonPost(*url, QJsonObject{{QLatin1String("fields"), *fields}}, app_->options().apiKey);
    session_->send(request, [completion](base::Result<http::Response> reply) {
        if (!reply)
            return completion(base::failure(reply.error()));
        if (reply->statusCode < 200 || reply->statusCode > 299)
            return completion(base::failure(detail::replyError(kFirestoreErrorDomain, *reply)));
        const auto document = detail::jsonObject(reply->data);
        const auto reference = document ? documentReference(*document) : std::nullopt;
        if (!reference)
            return completion(base::failure(makeError(kFirestoreErrorDomain, ErrorCode::Internal,
                                                      QCoreApplication::translate("Yestermap", "Unexpected response from the database"))));
        completion(*reference);
    });
}

} // namespace backend
