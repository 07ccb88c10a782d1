#include "BackendTestSupport.h"
#include "ScriptedServer.h"
#include "backend/Errors.h"
#include "backend/Firestore.h"

#include <QDateTime>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>

using backend::DocumentReference;

namespace {

ScriptedServer::Reply created(const QString& id)
{
    return {200, QStringLiteral(R"({"name":"projects/demo-project/databases/(default)/documents/subscriptions/%1","fields":{}})")
                     .arg(id)
                     .toUtf8()};
}

base::Result<DocumentReference> add(const std::shared_ptr<backend::App>& app, const QVariantMap& data,
                                    const QString& collection = QStringLiteral("subscriptions"))
{
    auto firestore = std::make_shared<backend::Firestore>(app);
    std::optional<base::Result<DocumentReference>> result;
    firestore->collection(collection).addDocument(data, [&](base::Result<DocumentReference> r) { result = std::move(r); });
    return await(result);
}

TEST(Firestore, AddsATypedDocumentAndAnswersTheIdTheDatabaseMade)
{
    ScriptedServer server([](const ScriptedServer::Request&) { return created(QStringLiteral("Xyz123")); });
    const QVariantMap data{
        {QStringLiteral("title"), QStringLiteral("Nevsky prospect, 1")},
        {QStringLiteral("date"), 1700000000.25},
        {QStringLiteral("v"), 1},
        {QStringLiteral("big"), qint64(9007199254740993LL)},
        {QStringLiteral("flag"), true},
        {QStringLiteral("nothing"), QVariant::fromValue(nullptr)},
        {QStringLiteral("params"), QVariantMap{{QStringLiteral("method"), QStringLiteral("photo.getByBounds")}}},
        {QStringLiteral("list"), QVariantList{}},
        {QStringLiteral("pair"), QVariantList{QStringLiteral("a"), 2}},
    };
    const auto result = add(testApp(server.baseUrl()), data);
    ASSERT_TRUE(result.has_value()) << result.error().localizedDescription().toStdString();
    EXPECT_EQ(result->documentID, QStringLiteral("Xyz123"));
    EXPECT_EQ(result->path, QStringLiteral("subscriptions/Xyz123"));

    ASSERT_EQ(server.requests().size(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.path, QStringLiteral("/v1/projects/demo-project/databases/(default)/documents/subscriptions"));
    EXPECT_EQ(request.apiKeyHeader, kTestApiKey.toUtf8());
    EXPECT_FALSE(request.query.contains(kTestApiKey)) << "the key stays out of the address";

    const QJsonObject fields = jsonOf(request.body).value(QLatin1String("fields")).toObject();
    EXPECT_EQ(fields.size(), data.size());
    const auto field = [&](const char* key) { return fields.value(QLatin1String(key)).toObject(); };
    EXPECT_EQ(field("title"), QJsonObject({{"stringValue", "Nevsky prospect, 1"}}));
    EXPECT_EQ(field("date"), QJsonObject({{"doubleValue", 1700000000.25}}));
    EXPECT_EQ(field("v"), QJsonObject({{"integerValue", "1"}}));
    EXPECT_EQ(field("big"), QJsonObject({{"integerValue", "9007199254740993"}}));
    EXPECT_EQ(field("flag"), QJsonObject({{"booleanValue", true}}));
    EXPECT_EQ(field("nothing"), QJsonObject({{"nullValue", QJsonValue::Null}}));
    EXPECT_EQ(field("params"),
              QJsonObject({{"mapValue", QJsonObject{{"fields", QJsonObject{{"method", QJsonObject{{"stringValue", "photo.getByBounds"}}}}}}}}));
    EXPECT_EQ(field("list"), QJsonObject({{"arrayValue", QJsonObject{}}}));
    EXPECT_EQ(field("pair"), QJsonObject({{"arrayValue", QJsonObject{{"values", QJsonArray{QJsonObject{{"stringValue", "a"}},
                                                                                          QJsonObject{{"integerValue", "2"}}}}}}}));
}

TEST(Firestore, FailuresAreErrorValuesThatNeverCarryTheKey)
{
    struct Row {
        const char* name;
        ScriptedServer::Reply reply;
        QVariantMap data;
        QString domain;
        int code;
        QString description; // empty: any
        int expectedRequests;
    };
    const QVariantMap ok{{QStringLiteral("a"), 1}};
    const Row rows[] = {
        {"refused with an error body",
         {403, R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})"},
         ok, backend::kFirestoreErrorDomain, int(backend::ErrorCode::PermissionDenied),
         QStringLiteral("Missing or insufficient permissions."), 1},
        {"server error without a body", {500, ""}, ok, backend::kFirestoreErrorDomain, int(backend::ErrorCode::Internal), {}, 1},
        {"success that is not a document", {200, "<html>"}, ok, backend::kFirestoreErrorDomain, int(backend::ErrorCode::Internal), {}, 1},
        {"document without a name", {200, R"({"fields":{}})"}, ok, backend::kFirestoreErrorDomain, int(backend::ErrorCode::Internal), {}, 1},
        {"a date-time value", created(QStringLiteral("x")), {{QStringLiteral("when"), QDateTime::currentDateTimeUtc()}},
         backend::kFirestoreErrorDomain, int(backend::ErrorCode::InvalidArgument), {}, 0},
        {"a number that is not finite", created(QStringLiteral("x")), {{QStringLiteral("n"), std::nan("")}},
         backend::kFirestoreErrorDomain, int(backend::ErrorCode::InvalidArgument), {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedServer server([&](const ScriptedServer::Request&) { return row.reply; });
        const auto result = add(testApp(server.baseUrl()), row.data);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().domain(), row.domain);
        EXPECT_EQ(result.error().code(), row.code);
        if (!row.description.isEmpty()) {
            EXPECT_EQ(result.error().localizedDescription(), row.description);
        }
        EXPECT_FALSE(result.error().localizedDescription().isEmpty());
        EXPECT_FALSE(result.error().localizedDescription().contains(kTestApiKey));
        EXPECT_EQ(server.requests().size(), row.expectedRequests);
    }
}

TEST(Firestore, SendsNothingWithoutAnAppOrOverAnInsecureOrBadAddress)
{
    struct Row {
        const char* name;
        std::shared_ptr<backend::App> app;
        QString collection;
    };
    const Row rows[] = {
        {"no app", nullptr, QStringLiteral("subscriptions")},
        {"plain http to another machine", testApp(QUrl(QStringLiteral("http://backend.example"))), QStringLiteral("subscriptions")},
        {"not an address", testApp(QUrl(QStringLiteral("backend"))), QStringLiteral("subscriptions")},
        {"collection climbing out", testApp(QUrl(QStringLiteral("https://backend.example"))), QStringLiteral("../../x")},
        {"empty collection", testApp(QUrl(QStringLiteral("https://backend.example"))), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = add(row.app, {{QStringLiteral("a"), 1}}, row.collection);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().domain(), backend::kFirestoreErrorDomain);
    }
}

TEST(Firestore, AnUnreachableServerGivesTheTransportError)
{
    QUrl closed;
    {
        ScriptedServer server([](const ScriptedServer::Request&) { return ScriptedServer::Reply{}; });
        closed = server.baseUrl();
    }
    const auto result = add(testApp(closed), {{QStringLiteral("a"), 1}});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().domain(), QStringLiteral("http"));
    EXPECT_FALSE(result.error().localizedDescription().contains(kTestApiKey));
}

} // namespace
