/*
 * Tests FirebaseFunctionsService: its static message parser, which accepts only a JSON object
 * whose "message" is a string, and updateToken against a cloud backend that runs as a global test
 * environment. That environment is registered here and also serves the push end-to-end test in
 * this program. The second test checks both the call the backend recorded and that a forced
 * failure reaches the caller with the functions client's own error domain and code, not the
 * parser's.
 */
#include "CloudBackend.h"
#include "backend/Errors.h"
#include "core/Config/BuildSettings.h"
#include "core/FirebaseFunctionsService.h"

#include <gtest/gtest.h>

using core::FirebaseFunctionsService;

namespace {

// gtest takes ownership of the environment and sets it up before any test runs; the pointer exists
// only so that the registration happens at static initialisation.
const auto* const cloud = ::testing::AddGlobalTestEnvironment(new cloudtest::CloudBackend);

TEST(FirebaseFunctions, OnlyATextMessageIsASuccess)
{
    struct Row {
        const char* name;
        QJsonValue data;
        std::optional<QString> message;
    };
    // An empty string is still a success, with an empty QString. Every other row must fail with
    // tokenUpdateErrorDomain, code -1 and the fixed description.
    const Row rows[] = {
        {"text message", QJsonObject{{"message", "Token updated"}}, QStringLiteral("Token updated")},
        {"empty text", QJsonObject{{"message", ""}}, QString()},
        {"number message", QJsonObject{{"message", 5}}, std::nullopt},
        {"no message", QJsonObject{{"text", "x"}}, std::nullopt},
        {"no data", QJsonValue(QJsonValue::Null), std::nullopt},
        {"a text instead of a dictionary", QStringLiteral("message"), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = FirebaseFunctionsService::message(row.data);
        if (row.message) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, *row.message);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().domain(), core::BuildSettings::tokenUpdateErrorDomain());
            EXPECT_EQ(result.error().code(), -1);
            EXPECT_EQ(result.error().localizedDescription(), QStringLiteral("Unexpected response from server"));
        }
    }
}

TEST(FirebaseFunctions, CallsUpdateTokenAndPassesAFailureOnUnchanged)
{
    ASSERT_TRUE(cloudtest::CloudBackend::running);
    FirebaseFunctionsService functions;
    std::optional<base::Result<QString>> reply;
    functions.updateToken(QStringLiteral("old-token"), QStringLiteral("new-token"), [&](base::Result<QString> r) { reply = r; });
    const auto accepted = cloudtest::await(reply);
    ASSERT_TRUE(accepted.has_value()) << accepted.error().localizedDescription().toStdString();
    EXPECT_EQ(*accepted, QStringLiteral("Token updated"));
    const QJsonObject call = cloudtest::functionCalls().last().toObject();
    EXPECT_EQ(call.value("function").toString(), QStringLiteral("updateToken"));
    EXPECT_EQ(call.value("data").toObject(), QJsonObject({{"oldToken", "old-token"}, {"newToken", "new-token"}}));

    // Makes only the next updateToken call fail with UNAVAILABLE, so later calls succeed again.
    cloudtest::request("POST", "/admin/v1/functions/updateToken:failNext", {{"times", 1}, {"status", "UNAVAILABLE"}});
    functions.updateToken(QStringLiteral("a"), QStringLiteral("b"), [&](base::Result<QString> r) { reply = r; });
    const auto failed = cloudtest::await(reply);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().domain(), backend::kFunctionsErrorDomain) << "the client's error, not the unexpected-reply one";
    EXPECT_EQ(failed.error().code(), int(backend::ErrorCode::Unavailable));
}

} // namespace
