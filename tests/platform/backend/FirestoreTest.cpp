/*
 * Checks adding documents through the Firestore client against a loopback HTTP server. It covers
 * how values become typed fields, how replies and transport failures become error values, and
 * which inputs or addresses are refused before any request is sent. The add helper builds a fresh
 * client on a test app, starts addDocument and runs the event loop until the callback fires. Table
 * rows each get their own server, and every error is also checked to keep the API key out of its
 * text.
 */
#include "BackendTestSupport.h"
#include "backend/Errors.h"
#include "backend/Firestore.h"

#include <QDateTime>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>

using backend::DocumentReference;

namespace {

// Answers a created document whose name ends in the given id; that last segment is what the client
// should hand back as documentID.
LoopbackServer::Reply created(const QString& id)
{
    return json(200, QStringLiteral(R"({"name":"projects/demo-project/databases/(default)/documents/subscriptions/%1","fields":{}})")
                         .arg(id)
                         .toUtf8());
}

// The client exists only inside this call, and await runs the event loop for at most ten seconds
// waiting for the callback.
base::Result<DocumentReference> add(const std::shared_ptr<backend::App>& app, const QVariantMap& data,
                                    const QString& collection = QStringLiteral("subscriptions"))
{
    auto firestore = std::make_shared<backend::Firestore>(app);
    std::optional<base::Result<DocumentReference>> result;
    firestore->collection(collection).addDocument(data, [&](base::Result<DocumentReference> r) { result = std::move(r); });
    return await(result);
}

// Each value type maps to one typed field. Text becomes stringValue, a double doubleValue, and int
// and qint64 integerValue as a decimal string, so 9007199254740993, just past 2^53, arrives
// exactly. A bool becomes booleanValue, a null nullValue, a map mapValue.fields and a list
// arrayValue.values.
TEST(Firestore, AddsATypedDocumentAndAnswersTheIdTheDatabaseMade)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return created(QStringLiteral("Xyz123")); });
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
        {QStringLiteral("__x"), QVariantList{QVariantMap{{QStringLiteral("_y_"), 1}}}},
    };
    const auto result = add(testApp(server), data);
    ASSERT_TRUE(result.has_value()) << result.error().localizedDescription().toStdString();
    // The id is the last segment of the returned name, and path joins the collection with it.
    EXPECT_EQ(result->documentID, QStringLiteral("Xyz123"));
    EXPECT_EQ(result->path, QStringLiteral("subscriptions/Xyz123"));

    ASSERT_EQ(server.requests().size(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.path(), QStringLiteral("/v1/projects/demo-project/databases/(default)/documents/subscriptions"));
    // The key travels in the X-Goog-Api-Key header and never in the query string.
    EXPECT_EQ(request.header("X-Goog-Api-Key"), kTestApiKey.toUtf8());
    EXPECT_FALSE(request.query().contains(kTestApiKey)) << "the key stays out of the address";

    const QJsonObject fields = jsonOf(request.body).value(QLatin1String("fields")).toObject();
    // Equal counts show that no field was dropped or added during encoding.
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
    // An empty list gives an arrayValue with no values key at all, not an empty values array.
    EXPECT_EQ(field("list"), QJsonObject({{"arrayValue", QJsonObject{}}}));
    // __x and _y_ are accepted, even though __name__, __x__ and ____ are refused as reserved in
    // the failure rows.
    EXPECT_EQ(field("__x"), QJsonObject({{"arrayValue", QJsonObject{{"values", QJsonArray{QJsonObject{
                                 {"mapValue", QJsonObject{{"fields", QJsonObject{{"_y_", QJsonObject{{"integerValue", "1"}}}}}}}}}}}}}));
    EXPECT_EQ(field("pair"), QJsonObject({{"arrayValue", QJsonObject{{"values", QJsonArray{QJsonObject{{"stringValue", "a"}},
                                                                                          QJsonObject{{"integerValue", "2"}}}}}}}));
}

// Rows whose error comes from the server expect exactly one request. Rows the client refuses while
// encoding expect none: a date-time, a NaN, a list directly inside a list, and an empty or
// reserved field name at any depth. So those checks run before anything is sent.
TEST(Firestore, FailuresAreErrorValuesThatNeverCarryTheKey)
{
    struct Row {
        const char* name;
        LoopbackServer::Reply reply;
        QVariantMap data;
        QString domain;
        int code;
        QString description; // empty: any
        int expectedRequests;
    };
    const QVariantMap ok{{QStringLiteral("a"), 1}};
    // A 403 body's message is passed through as the description. A 500 with no body, a non-JSON
    // 200 and a document without a name all map to Internal, with some non-empty text.
    const Row rows[] = {
        {"refused with an error body",
         json(403, R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})"),
         ok, backend::kFirestoreErrorDomain, int(backend::ErrorCode::PermissionDenied),
         QStringLiteral("Missing or insufficient permissions."), 1},
        {"server error without a body", json(500, ""), ok, backend::kFirestoreErrorDomain, int(backend::ErrorCode::Internal), {}, 1},
        {"success that is not a document", json(200, "<html>"), ok, backend::kFirestoreErrorDomain, int(backend::ErrorCode::Internal), {}, 1},
        {"document without a name", json(200, R"({"fields":{}})"), ok, backend::kFirestoreErrorDomain, int(backend::ErrorCode::Internal), {}, 1},
        {"a date-time value", created(QStringLiteral("x")), {{QStringLiteral("when"), QDateTime::currentDateTimeUtc()}},
         backend::kFirestoreErrorDomain, int(backend::ErrorCode::InvalidArgument), {}, 0},
        {"a number that is not finite", created(QStringLiteral("x")), {{QStringLiteral("n"), std::nan("")}},
         backend::kFirestoreErrorDomain, int(backend::ErrorCode::InvalidArgument), {}, 0},
        {"a list directly inside a list", created(QStringLiteral("x")),
         {{QStringLiteral("ring"), QVariantList{QVariantList{1.0, 2.0}, QVariantList{3.0, 4.0}}}},
         backend::kFirestoreErrorDomain, int(backend::ErrorCode::InvalidArgument),
         QStringLiteral("A list to store directly contains another list"), 0},
        {"a list of text lists", created(QStringLiteral("x")), {{QStringLiteral("l"), QVariantList{QStringList{QStringLiteral("a")}}}},
         backend::kFirestoreErrorDomain, int(backend::ErrorCode::InvalidArgument), {}, 0},
        {"an empty field name", created(QStringLiteral("x")), {{QString(), 1}}, backend::kFirestoreErrorDomain,
         int(backend::ErrorCode::InvalidArgument), QStringLiteral("A field name to store is empty or reserved"), 0},
        {"a reserved field name", created(QStringLiteral("x")), {{QStringLiteral("__name__"), 1}}, backend::kFirestoreErrorDomain,
         int(backend::ErrorCode::InvalidArgument), QStringLiteral("A field name to store is empty or reserved"), 0},
        {"a reserved field name inside a map", created(QStringLiteral("x")),
         {{QStringLiteral("params"), QVariantMap{{QStringLiteral("__x__"), 1}}}}, backend::kFirestoreErrorDomain,
         int(backend::ErrorCode::InvalidArgument), {}, 0},
        {"a reserved field name in a map inside a list", created(QStringLiteral("x")),
         {{QStringLiteral("l"), QVariantList{QVariantMap{{QStringLiteral("____"), 1}}}}}, backend::kFirestoreErrorDomain,
         int(backend::ErrorCode::InvalidArgument), {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The server answers every request with the row's reply and is destroyed at the end of
        // each pass, so request counts never carry over between rows.
        LoopbackServer server([&](const LoopbackServer::Request&) { return row.reply; });
        const auto result = add(testApp(server), row.data);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().domain(), row.domain);
        EXPECT_EQ(result.error().code(), row.code);
        // An empty description in a row accepts any text, but the text must still be non-empty.
        if (!row.description.isEmpty()) {
            EXPECT_EQ(result.error().localizedDescription(), row.description);
        }
        EXPECT_FALSE(result.error().localizedDescription().isEmpty());
        EXPECT_FALSE(result.error().localizedDescription().contains(kTestApiKey));
        EXPECT_EQ(server.requests().size(), row.expectedRequests);
    }
}

// Each row must fail in the Firestore domain: a null app, plain http to backend.example, an
// address without a scheme, a collection with .. segments, or an empty collection. The domain is
// Firestore and not http, so the request was refused before any transport was tried.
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

// The server is destroyed when the inner block ends, so its port is closed by the time add runs.
// The failure keeps the transport's http domain instead of being mapped into the Firestore one.
TEST(Firestore, AnUnreachableServerGivesTheTransportError)
{
    QUrl closed;
    {
        LoopbackServer server([](const LoopbackServer::Request&) { return json(200, {}); });
        closed = QUrl(server.baseAddress());
    }
    const auto result = add(testApp(closed), {{QStringLiteral("a"), 1}});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().domain(), QStringLiteral("http"));
    EXPECT_FALSE(result.error().localizedDescription().contains(kTestApiKey));
}

} // namespace
