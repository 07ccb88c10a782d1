/*
 * Checks callable functions against a loopback server: the request the client posts, how numbers
 * and reply shapes are decoded, and which failures come back in which domain. The call helper
 * builds a Functions client on a test app in the default region, calls the named function with the
 * data and waits for the callback. The test app lays out function addresses as
 * base/project/region/name, which the path checks rely on.
 */
#include "BackendTestSupport.h"
#include "backend/Errors.h"
#include "backend/Functions.h"

#include <QJsonArray>

#include <limits>
#include <optional>

#include <gtest/gtest.h>

using backend::HTTPSCallableResult;

namespace {

base::Result<HTTPSCallableResult> call(const QUrl& baseUrl, const QString& name, const QJsonValue& data)
{
    auto functions = std::make_shared<backend::Functions>(testApp(baseUrl), backend::Functions::defaultRegion());
    std::optional<base::Result<HTTPSCallableResult>> result;
    functions->httpsCallable(name).call(data, [&](base::Result<HTTPSCallableResult> r) { result = std::move(r); });
    return await(result);
}

// The data goes out wrapped as {"data": ...}. The Int64Value wrapper in the result, an @type plus
// a value string, comes back as the plain number 42.
TEST(Functions, PostsTheDataToTheCallableAndAnswersTheResult)
{
    LoopbackServer server([](const LoopbackServer::Request&) {
        return json(200, R"({"result":{"message":"ok","count":{"@type":"type.googleapis.com/google.protobuf.Int64Value","value":"42"},"list":[1,"two"]}})");
    });
    const QJsonObject data{{"oldToken", "old"}, {"newToken", "new"}};
    const auto result = call(QUrl(server.baseAddress()), QStringLiteral("updateToken"), data);
    ASSERT_TRUE(result.has_value()) << result.error().localizedDescription().toStdString();
    EXPECT_EQ(result->data, QJsonValue(QJsonObject{{"message", "ok"}, {"count", 42}, {"list", QJsonArray{1, "two"}}}));

    ASSERT_EQ(server.requests().size(), 1);
    const auto request = server.requests().first();
    // us-central1 is the default region, filling the region slot of the address template.
    EXPECT_EQ(request.path(), QStringLiteral("/demo-project/us-central1/updateToken"));
    EXPECT_EQ(jsonOf(request.body), QJsonObject({{"data", data}}));
    // Nothing is added to the query, so the key stays out of the address.
    EXPECT_TRUE(request.query().isEmpty());
}

// Plain integers and Int64Value or UInt64Value wrappers are read as exact qint64 values, even
// above 2^53 or at the qint64 minimum. An unsigned value past the qint64 maximum, or a wrapper
// whose value is not a number, is left as the JSON it came as.
TEST(Functions, WholeNumbersInResultsAreReadExactly)
{
    const QByteArray int64 = R"("@type":"type.googleapis.com/google.protobuf.Int64Value")";
    const QByteArray uint64 = R"("@type":"type.googleapis.com/google.protobuf.UInt64Value")";
    struct Row {
        const char* name;
        QByteArray value;
        std::optional<qint64> exact; // nothing: the value stays as it came
    };
    const Row rows[] = {
        {"plain, above 2^53", "9007199254740993", 9007199254740993LL},
        {"plain, the smallest", "-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"wrapped, above 2^53", "{" + int64 + R"(,"value":"9007199254740993"})", 9007199254740993LL},
        {"wrapped, negative", "{" + int64 + R"(,"value":"-9223372036854775807"})", -9223372036854775807LL},
        {"wrapped unsigned, the largest that fits", "{" + uint64 + R"(,"value":"9223372036854775807"})",
         std::numeric_limits<qint64>::max()},
        {"wrapped unsigned, beyond 63 bits", "{" + uint64 + R"(,"value":"18446744073709551615"})", std::nullopt},
        {"wrapped, not a number", "{" + int64 + R"(,"value":"12a"})", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray body = R"({"result":{"n":)" + row.value + "}}";
        LoopbackServer server([&](const LoopbackServer::Request&) { return json(200, body); });
        const auto result = call(QUrl(server.baseAddress()), QStringLiteral("getSubscriptionsByToken"), QJsonObject{});
        ASSERT_TRUE(result.has_value()) << result.error().localizedDescription().toStdString();
        const QJsonValue n = result->data.toObject().value(QLatin1String("n"));
        if (row.exact) {
            // Compared as qint64, so a value that lost precision on the way would not match.
            EXPECT_EQ(n.toInteger(0), *row.exact);
        } else {
            // The expected value is the same text parsed on its own by QJsonDocument, so the
            // wrapper object or number must come through untouched.
            EXPECT_EQ(n, QJsonDocument::fromJson("[" + row.value + "]").array().first());
        }
    }
}

// A null or text result counts as a success. An error object is a failure even under a 200 status,
// with its status choosing the code and its message the description. 404 gives NotFound and 503
// gives Unavailable, while a 500, a missing result, non-JSON or non-object JSON all give Internal.
TEST(Functions, RepliesOfEveryShapeEndAsAResultOrAnErrorValue)
{
    struct Row {
        const char* name;
        LoopbackServer::Reply reply;
        bool success;
        QJsonValue data;
        int code;
        QString description;
    };
    const Row rows[] = {
        {"null result", json(200, R"({"result":null})"), true, QJsonValue::Null, 0, {}},
        {"text result", json(200, R"({"result":"done"})"), true, QStringLiteral("done"), 0, {}},
        {"function missing", json(404, R"({"error":{"status":"NOT_FOUND","message":"Function not found"}})"), false, {},
         int(backend::ErrorCode::NotFound), QStringLiteral("Function not found")},
        {"error inside a success status", json(200, R"({"error":{"status":"INVALID_ARGUMENT","message":"Bad token"}})"), false, {},
         int(backend::ErrorCode::InvalidArgument), QStringLiteral("Bad token")},
        {"server crash, no body", json(500, ""), false, {}, int(backend::ErrorCode::Internal), {}},
        {"unavailable", json(503, "busy"), false, {}, int(backend::ErrorCode::Unavailable), {}},
        {"no result", json(200, "{}"), false, {}, int(backend::ErrorCode::Internal), {}},
        {"not JSON", json(200, "<html>"), false, {}, int(backend::ErrorCode::Internal), {}},
        {"JSON that is not an object", json(200, "[1]"), false, {}, int(backend::ErrorCode::Internal), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server([&](const LoopbackServer::Request&) { return row.reply; });
        const auto result = call(QUrl(server.baseAddress()), QStringLiteral("getSubscriptionsByToken"), QJsonObject{{"token", "t"}});
        // Success or failure must match the row before the data or the error is examined.
        ASSERT_EQ(result.has_value(), row.success);
        if (row.success) {
            EXPECT_EQ(result->data, row.data);
            continue;
        }
        EXPECT_EQ(result.error().domain(), backend::kFunctionsErrorDomain);
        EXPECT_EQ(result.error().code(), row.code);
        EXPECT_FALSE(result.error().localizedDescription().isEmpty());
        if (!row.description.isEmpty()) {
            EXPECT_EQ(result.error().localizedDescription(), row.description);
        }
    }
}

// A closed port keeps the transport's http domain. Plain http to functions.example fails in the
// functions domain, and a name containing .. is refused as InvalidArgument.
TEST(Functions, AnUnreachableServerOrAnInsecureAddressFailsWithoutAResult)
{
    QUrl closed;
    {
        LoopbackServer server([](const LoopbackServer::Request&) { return json(200, {}); });
        closed = QUrl(server.baseAddress());
    }
    const auto down = call(closed, QStringLiteral("updateToken"), QJsonObject{});
    ASSERT_FALSE(down.has_value());
    EXPECT_EQ(down.error().domain(), QStringLiteral("http"));

    const auto insecure = call(QUrl(QStringLiteral("http://functions.example")), QStringLiteral("updateToken"), QJsonObject{});
    ASSERT_FALSE(insecure.has_value());
    EXPECT_EQ(insecure.error().domain(), backend::kFunctionsErrorDomain);

    const auto badName = call(QUrl(QStringLiteral("https://functions.example")), QStringLiteral("../admin"), QJsonObject{});
    ASSERT_FALSE(badName.has_value());
    EXPECT_EQ(badName.error().code(), int(backend::ErrorCode::InvalidArgument));
}

} // namespace
