/*
 * Runs the real places and geocoding clients against a local loopback server that answers with
 * broken, oversized, silent, redirecting or key-echoing replies. Each call must end in one
 * classified error whose text never holds the API key. Each test builds the server first and
 * points a client at it through configurationFor. It then waits for one result through run, and
 * outcomeOf flattens that result into a domain, code and text to compare. The last test instead
 * inspects the requests the server received, to see where the key was placed.
 */
#include "LoopbackServer.h"
#include "TestSupport.h"

#include "http/Errors.h"
#include "places/Errors.h"
#include "places/PlacesClient.h"
#include "places/ReverseGeocoder.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

using namespace places;
using namespace std::chrono_literals;
using testsupport::LoopbackServer;

namespace {

// A distinctive key, so any echo of it in an error text is caught by a plain substring search.
constexpr char kKey[] = "loopback-key-Hh27xQ";

ServiceConfiguration configurationFor(const LoopbackServer& server)
{
    ServiceConfiguration configuration;
    configuration.baseAddress = QUrl(server.baseAddress());
    configuration.apiKey = kKey;
    // Short timeouts let the silent-server case end in TimedOut well inside the ten seconds that
    // run waits.
    configuration.session.requestTimeout = 500ms;
    configuration.session.resourceTimeout = 3s;
    return configuration;
}

// Runs `call` and waits for its outcome.
template <class T, class Call>
std::optional<base::Result<T>> run(Call call)
{
    // Stays empty if no completion arrives within ten seconds; outcomeOf then reports "no answer".
    std::optional<base::Result<T>> result;
    const auto handle = call([&result](base::Result<T> value) { result = std::move(value); });
    testsupport::waitUntil([&] { return result.has_value(); }, 10s);
    return result;
}

LoopbackServer::Reply json(int status, const QByteArray& body)
{
    return {.status = status, .contentType = "application/json", .body = body};
}

// What a client makes of a reply: the error's domain and code, or success.
struct Outcome {
    QString domain; // empty: success
    int code = 0;
    QString text;
};

template <class T>
Outcome outcomeOf(const std::optional<base::Result<T>>& result)
{
    if (!result)
        return {"no answer", 0, {}};
    if (*result)
        return {};
    return {result->error().domain(), result->error().code(), result->error().localizedDescription()};
}

TEST(HostileRepliesTest, MalformedHugeAndSlowRepliesEndInAnErrorWithoutTheKey)
{
    // 400,000 bytes of balanced brackets, 200,000 levels deep: valid-looking JSON that must still
    // end as invalidReply.
    const QByteArray nested = QByteArray(200000, '[') + QByteArray(200000, ']');
    // Over 8 MiB of whitespace inside an otherwise well-formed reply. The expected ReplyTooLarge
    // shows that the HTTP layer's size cap lies below this body size.
    const QByteArray huge = "{\"suggestions\":[" + QByteArray(8 * 1024 * 1024, ' ') + "]}";
    struct Case {
        const char* name;
        LoopbackServer::Reply reply;
        QString domain;
        int code;
    };
    // Unreadable 200 replies map to invalidReply and non-success statuses to serviceFailure.
    // Transport limits keep the HTTP layer's own domain and code.
    const Case cases[] = {
        {"HTML instead of JSON", {.status = 200, .contentType = "text/html", .body = "<html><body>Welcome</body></html>"},
         Errors::kDomain, Errors::invalidReply},
        {"JSON of another shape", json(200, R"({"suggestions":"none"})"), Errors::kDomain, Errors::invalidReply},
        {"deep nesting", json(200, nested), Errors::kDomain, Errors::invalidReply},
        {"truncated", json(200, R"({"suggestions":[{"placePrediction":)"), Errors::kDomain, Errors::invalidReply},
        {"error echoing the key", json(400, R"({"error":{"code":400,"message":"Key loopback-key-Hh27xQ is not valid","status":"INVALID_ARGUMENT"}})"),
         Errors::kDomain, Errors::serviceFailure},
        {"gateway error page", {.status = 502, .contentType = "text/html", .body = "<h1>Bad gateway</h1>"}, Errors::kDomain,
         Errors::serviceFailure},
        {"huge body", json(200, huge), http::kErrorDomain, int(http::ErrorCode::ReplyTooLarge)},
        {"body that never ends", {.status = 200, .contentType = "application/json", .endless = true}, http::kErrorDomain,
         int(http::ErrorCode::ReplyTooLarge)},
        {"no answer", {.silent = true}, http::kErrorDomain, int(http::ErrorCode::TimedOut)},
    };
    // A fresh server and client per case, so no state carries over from the previous reply.
    for (const Case& c : cases) {
        LoopbackServer server;
        server.setReply(c.reply);
        PlacesClient client(configurationFor(server));
        const Outcome outcome = outcomeOf(run<QList<Prediction>>([&](auto done) { return client.autocomplete("pa", "", done); }));
        EXPECT_EQ(outcome.domain, c.domain) << c.name << ": " << outcome.text.toStdString();
        EXPECT_EQ(outcome.code, c.code) << c.name << ": " << outcome.text.toStdString();
        EXPECT_FALSE(outcome.text.isEmpty()) << c.name;
        // This check matters most for the echoing case: the service message quotes the key, and
        // the client must remove it.
        EXPECT_FALSE(outcome.text.contains(kKey)) << c.name << ": " << outcome.text.toStdString();
    }
}

TEST(HostileRepliesTest, AGeocoderMessageEchoingTheKeyLosesIt)
{
    LoopbackServer server;
    // The geocoder reports a refusal inside a 200 reply through its status field, so the error
    // path is reached without a failing HTTP status.
    server.setReply(json(200, R"({"status":"REQUEST_DENIED","error_message":"The key loopback-key-Hh27xQ is invalid."})"));
    ReverseGeocoder geocoder(configurationFor(server));
    const Outcome outcome = outcomeOf(run<std::optional<GeocodedAddress>>([&](auto done) { return geocoder.reverseGeocode({59.9, 30.3}, done); }));
    EXPECT_EQ(outcome.code, Errors::serviceFailure);
    EXPECT_FALSE(outcome.text.contains(kKey)) << outcome.text.toStdString();
    // The start of the service message survives, which shows that only the key is cut out, not the
    // whole text replaced.
    EXPECT_TRUE(outcome.text.startsWith("The key ")) << outcome.text.toStdString();
}

TEST(HostileRepliesTest, ARedirectIsRefusedBeforeTheKeyTravels)
{
    LoopbackServer elsewhere;
    LoopbackServer server;
    // The redirect points at a second loopback server, and that server's request count tells
    // whether the client followed it.
    server.setReply({.status = 307, .headers = {{"Location", elsewhere.url("/v1/places:autocomplete").toEncoded()}}});
    PlacesClient client(configurationFor(server));
    const Outcome outcome = outcomeOf(run<QList<Prediction>>([&](auto done) { return client.autocomplete("pa", "", done); }));
    EXPECT_EQ(outcome.domain, http::kErrorDomain);
    EXPECT_EQ(outcome.code, int(http::ErrorCode::RedirectRefused));
    EXPECT_EQ(elsewhere.requests().size(), 0);
}

TEST(HostileRepliesTest, TheKeyNeverTravelsInTheClear)
{
    // No server listens here. The expected SecureConnectionRequired shows that both clients refuse
    // a plain-http base address before any connection is tried.
    ServiceConfiguration configuration;
    configuration.baseAddress = QUrl("http://places.example.com");
    configuration.apiKey = kKey;
    PlacesClient client(configuration);
    ReverseGeocoder geocoder(configuration);
    const Outcome places = outcomeOf(run<QList<Prediction>>([&](auto done) { return client.autocomplete("pa", "", done); }));
    const Outcome geocoding =
        outcomeOf(run<std::optional<GeocodedAddress>>([&](auto done) { return geocoder.reverseGeocode({59.9, 30.3}, done); }));
    for (const Outcome& outcome : {places, geocoding}) {
        EXPECT_EQ(outcome.domain, http::kErrorDomain);
        EXPECT_EQ(outcome.code, int(http::ErrorCode::SecureConnectionRequired)) << outcome.text.toStdString();
        EXPECT_FALSE(outcome.text.contains(kKey));
    }
}

TEST(HostileRepliesTest, RequestsCarryTheKeyWhereTheProtocolWantsIt)
{
    LoopbackServer server;
    // Minimal successful replies for each route, just enough for all three calls to succeed.
    server.route("/v1/places:autocomplete", json(200, "{}"));
    server.route("/v1/places/sample-fiji", json(200, R"({"location":{"latitude":1,"longitude":2}})"));
    server.route("/maps/api/geocode/json", json(200, R"({"status":"ZERO_RESULTS","results":[]})"));
    PlacesClient client(configurationFor(server));
    ReverseGeocoder geocoder(configurationFor(server));
    ASSERT_TRUE(run<QList<Prediction>>([&](auto done) { return client.autocomplete("Pal", "3f1c", done); }).value());
    ASSERT_TRUE(run<Place>([&](auto done) { return client.details("sample-fiji", "3f1c", done); }).value());
    ASSERT_TRUE(run<std::optional<GeocodedAddress>>([&](auto done) { return geocoder.reverseGeocode({59.93, -0.5}, done); }).value());
    const auto requests = server.requests();
    // The calls are awaited one after another, so the requests arrive in the order they were made.
    ASSERT_EQ(requests.size(), 3);

    const auto& autocomplete = requests[0];
    EXPECT_EQ(autocomplete.method, "POST");
    EXPECT_EQ(autocomplete.header("X-Goog-Api-Key"), kKey);
    EXPECT_EQ(autocomplete.header("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(autocomplete.body).object();
    EXPECT_EQ(body.value("input").toString(), "Pal");
    EXPECT_EQ(body.value("sessionToken").toString(), "3f1c");
    // The key travels only in the header, never in the request target.
    EXPECT_FALSE(autocomplete.target.contains(kKey));

    const auto& details = requests[1];
    EXPECT_EQ(details.method, "GET");
    EXPECT_EQ(details.path(), "/v1/places/sample-fiji");
    EXPECT_EQ(details.query(), "sessionToken=3f1c");
    EXPECT_EQ(details.header("X-Goog-Api-Key"), kKey);
    EXPECT_EQ(details.header("X-Goog-FieldMask"), "id,displayName,formattedAddress,location,viewport");

    const auto& geocoding = requests[2];
    EXPECT_EQ(geocoding.path(), "/maps/api/geocode/json");
    const QUrlQuery query(geocoding.query());
    // The coordinate is written as short decimal text joined by a comma, so -0.5 stays -0.5 with
    // no padding.
    EXPECT_EQ(query.queryItemValue("latlng", QUrl::FullyDecoded), "59.93,-0.5");
    EXPECT_EQ(query.queryItemValue("key", QUrl::FullyDecoded), kKey);
    EXPECT_TRUE(geocoding.header("X-Goog-Api-Key").isEmpty()) << "the classic geocoder takes the key as a query item only";
}

} // namespace
