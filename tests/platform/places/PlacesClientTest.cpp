/*
 * Exercises PlacesClient, ReverseGeocoder and AutocompleteSession end to end against the shared
 * sample backend, and also checks the backend's own answers to malformed raw requests. The fixture
 * checks once that the backend process is running. Its helpers each start one call with session
 * token "token-1" and wait through await. Table-driven tests build a fresh client per case from
 * PlacesBackend::configuration, varying the key to reach refusals. They compare parsed results, or
 * an error's domain, code and text, and check that no error text contains either key.
 */
#include "PlacesBackend.h"

#include "http/Session.h"
#include "places/AutocompleteSession.h"
#include "places/Errors.h"
#include "places/PlacesClient.h"
#include "places/ReverseGeocoder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace places;

namespace {

class PlacesClientTest : public ::testing::Test {
protected:
    // Stops the suite and shows the process's error string before any test waits on a backend that
    // did not start.
    static void SetUpTestSuite() { ASSERT_TRUE(PlacesBackend::process().isRunning()) << PlacesBackend::process().errorString().toStdString(); }

    static std::optional<base::Result<QList<Prediction>>> predictions(PlacesClient& client, const QString& input)
    {
        return await<QList<Prediction>>([&](auto completion) { return client.autocomplete(input, "token-1", completion); });
    }

    static std::optional<base::Result<Place>> details(PlacesClient& client, const QString& placeId)
    {
        return await<Place>([&](auto completion) { return client.details(placeId, "token-1", completion); });
    }

    static std::optional<base::Result<std::optional<GeocodedAddress>>> geocode(ReverseGeocoder& geocoder, Coordinate coordinate)
    {
        return await<std::optional<GeocodedAddress>>([&](auto completion) { return geocoder.reverseGeocode(coordinate, completion); });
    }
};

TEST_F(PlacesClientTest, AutocompleteGivesStructuredPredictions)
{
    PlacesClient client(PlacesBackend::configuration());
    const auto result = predictions(client, "pal");
    // result is empty when no answer came in time; the streamed message covers that case instead
    // of reading a nonexistent error.
    ASSERT_TRUE(result && *result) << (result ? result->error().localizedDescription().toStdString() : "no answer");
    ASSERT_FALSE((*result)->isEmpty());
    const Prediction& first = (*result)->first();
    EXPECT_EQ(first.placeId, "sample-palace-square");
    EXPECT_EQ(first.primaryText, "Palace Square");
    EXPECT_EQ(first.secondaryText, "Saint Petersburg, Russia");
    EXPECT_EQ(first.fullText, "Palace Square, Saint Petersburg, Russia");

    // Text that matches nothing is a success with an empty list, not an error.
    const auto none = predictions(client, "zzzz");
    ASSERT_TRUE(none && *none);
    EXPECT_TRUE((*none)->isEmpty());
}

TEST_F(PlacesClientTest, DetailsWithAndWithoutViewport)
{
    struct Case {
        const char* placeId;
        const char* name;
        Coordinate coordinate;
        std::optional<Viewport> viewport;
        bool crossesAntimeridian;
    };
    // Palace Square comes back without a viewport. For Fiji the viewport's high longitude, -178.2,
    // is below its low one, 176.8, which is how a box across the antimeridian is written.
    const Case cases[] = {
        {"sample-nevsky-prospekt", "Nevsky Prospekt", {59.9343, 30.3351}, Viewport{{59.9271, 30.3114}, {59.9363, 30.3868}}, false},
        {"sample-palace-square", "Palace Square", {59.9390, 30.3158}, std::nullopt, false},
        {"sample-fiji", "Fiji", {-17.7134, 178.0650}, Viewport{{-21.0, 176.8}, {-12.4, -178.2}}, true},
    };
    PlacesClient client(PlacesBackend::configuration());
    for (const Case& c : cases) {
        const auto place = details(client, c.placeId);
        ASSERT_TRUE(place && *place) << c.placeId << ": " << (place ? place->error().localizedDescription().toStdString() : "no answer");
        EXPECT_EQ((*place)->placeId, c.placeId);
        EXPECT_EQ((*place)->name, c.name) << c.placeId;
        EXPECT_EQ((*place)->coordinate, c.coordinate) << c.placeId;
        EXPECT_EQ((*place)->viewport, c.viewport) << c.placeId;
        // Without a viewport the left side is false, which matches crossesAntimeridian being false
        // for that case.
        EXPECT_EQ((*place)->viewport && (*place)->viewport->crossesAntimeridian(), c.crossesAntimeridian) << c.placeId;
    }
}

TEST_F(PlacesClientTest, RefusalsBecomeErrorsWithTheServiceMessageAndNeverTheKey)
{
    const QString wrongKey = "wrong-key-Zk81pQ";
    struct Case {
        const char* name;
        QString key;
        std::function<std::optional<base::Error>(PlacesClient&)> call;
        Errors::Code code;
        QString text; // empty: any text
    };
    // Returns the error only for a failed answer. A success or no answer yields nullopt, which the
    // ASSERT in the loop turns into a failure for the named case.
    const auto autocompleteError = [](PlacesClient& client) -> std::optional<base::Error> {
        const auto result = predictions(client, "pal");
        return result && !*result ? std::optional(result->error()) : std::nullopt;
    };
    // Builds one error-fetching call per place id, so the table can vary the id.
    const auto detailsError = [](const QString& placeId) {
        return [placeId](PlacesClient& client) -> std::optional<base::Error> {
            const auto result = details(client, placeId);
            return result && !*result ? std::optional(result->error()) : std::nullopt;
        };
    };
    // Backend refusals keep the service's message as the error text. Malformed or empty place ids
    // are classified as invalidRequest rather than serviceFailure.
    const Case cases[] = {
        {"no key", "", autocompleteError, Errors::serviceFailure,
         "The request is missing a valid API key. Send it in the X-Goog-Api-Key header."},
        {"wrong key", wrongKey, autocompleteError, Errors::serviceFailure, "API key not valid. Please pass a valid API key."},
        {"wrong key for details", wrongKey, detailsError("sample-fiji"), Errors::serviceFailure, ""},
        {"unknown place", PlacesBackend::kKey, detailsError("sample-atlantis"), Errors::serviceFailure, "The place was not found."},
        {"place id leaving its path", PlacesBackend::kKey, detailsError("../../admin/v1/functions/calls"), Errors::invalidRequest, ""},
        {"place id with a query", PlacesBackend::kKey, detailsError("x?key=1"), Errors::invalidRequest, ""},
        {"empty place id", PlacesBackend::kKey, detailsError(""), Errors::invalidRequest, ""},
    };
    for (const Case& c : cases) {
        // A new client per case, so the case's key is the only key in use.
        PlacesClient client(PlacesBackend::configuration(c.key));
        const auto error = c.call(client);
        ASSERT_TRUE(error) << c.name;
        EXPECT_TRUE(error->is(Errors::kDomain, c.code)) << c.name << ": " << error->localizedDescription().toStdString();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(error->localizedDescription(), c.text) << c.name;
        }
        // Both keys are checked in every case, whichever key the case sends.
        EXPECT_FALSE(error->localizedDescription().contains(wrongKey)) << c.name;
        EXPECT_FALSE(error->localizedDescription().contains(PlacesBackend::kKey)) << c.name;
    }
}

TEST_F(PlacesClientTest, ReverseGeocoding)
{
    struct Case {
        const char* name;
        QString key;
        Coordinate coordinate;
        std::optional<QStringList> lines; // absent: no address
        std::optional<Errors::Code> error = {};
        QString errorText = {};
    };
    // NaN, and a latitude of 95 (beyond the ±90 range), must both end as invalidRequest.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An ocean coordinate is a success without an address. The key cases expect the geocoder's own
    // refusal texts, which differ from the places refusals above.
    const Case cases[] = {
        {"in Saint Petersburg", PlacesBackend::kKey, {59.935, 30.33}, QStringList{"Nevsky Prospekt", "Saint Petersburg", "Russia"}},
        {"in Paris", PlacesBackend::kKey, {48.857, 2.341}, QStringList{"Pont Neuf", "75001 Paris", "France"}},
        {"in the ocean", PlacesBackend::kKey, {0, -30}, std::nullopt},
        {"no key", "", {59.935, 30.33}, std::nullopt, Errors::serviceFailure,
         "You must use an API key to authenticate each request to this service."},
        {"wrong key", "wrong-key-Zk81pQ", {59.935, 30.33}, std::nullopt, Errors::serviceFailure, "The provided API key is invalid."},
        {"not a coordinate", PlacesBackend::kKey, {nan, 30}, std::nullopt, Errors::invalidRequest},
        {"latitude past the pole", PlacesBackend::kKey, {95, 30}, std::nullopt, Errors::invalidRequest},
    };
    for (const Case& c : cases) {
        ReverseGeocoder geocoder(PlacesBackend::configuration(c.key));
        const auto result = geocode(geocoder, c.coordinate);
        ASSERT_TRUE(result) << c.name << ": no answer";
        if (c.error) {
            ASSERT_FALSE(*result) << c.name;
            EXPECT_TRUE(result->error().is(Errors::kDomain, *c.error)) << c.name << ": " << result->error().localizedDescription().toStdString();
            if (!c.errorText.isEmpty()) {
                EXPECT_EQ(result->error().localizedDescription(), c.errorText) << c.name;
            }
            // QString::contains with an empty needle is true, so an empty key is skipped rather
            // than failing the check.
            EXPECT_FALSE(c.key.isEmpty() ? false : result->error().localizedDescription().contains(c.key)) << c.name;
            continue;
        }
        ASSERT_TRUE(*result) << c.name << ": " << result->error().localizedDescription().toStdString();
        // has_value separates an address from no address. It is compared before the lines, so an
        // unexpected absence fails here instead of at the dereference.
        ASSERT_EQ((*result)->has_value(), c.lines.has_value()) << c.name;
        if (c.lines) {
            EXPECT_EQ((**result)->lines, *c.lines) << c.name;
        }
    }
}

// Sends raw requests through http::Session, bypassing the client, so the backend's own checks are
// what is tested.
TEST_F(PlacesClientTest, TheBackendAnswersMalformedRequestsAsTheServiceDoes)
{
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int status;
        QString errorStatus;
    };
    const QByteArray key = PlacesBackend::kKey;
    const QByteArray mask = "id,location";
    // A key sent only as a query item is refused like a missing key, since these endpoints read it
    // from the header. A 37-character session token is rejected.
    const Case cases[] = {
        {"autocomplete without key header", "POST", "/v1/places:autocomplete", {}, R"({"input":"pa"})", 403, "PERMISSION_DENIED"},
        {"autocomplete with the key as query item only", "POST", "/v1/places:autocomplete?key=" + key, {}, R"({"input":"pa"})", 403,
         "PERMISSION_DENIED"},
        {"invalid session token", "POST", "/v1/places:autocomplete", {{"X-Goog-Api-Key", key}},
         R"({"input":"pa","sessionToken":"not a token!"})", 400, "INVALID_ARGUMENT"},
        {"session token too long", "POST", "/v1/places:autocomplete", {{"X-Goog-Api-Key", key}},
         R"({"input":"pa","sessionToken":")" + QByteArray(37, 'a') + R"("})", 400, "INVALID_ARGUMENT"},
        {"no input", "POST", "/v1/places:autocomplete", {{"X-Goog-Api-Key", key}}, R"({"sessionToken":"abc"})", 400, "INVALID_ARGUMENT"},
        {"body not JSON", "POST", "/v1/places:autocomplete", {{"X-Goog-Api-Key", key}}, "input=pa", 400, "INVALID_ARGUMENT"},
        {"details without field mask", "GET", "/v1/places/sample-fiji", {{"X-Goog-Api-Key", key}}, {}, 400, "INVALID_ARGUMENT"},
        {"details with invalid token", "GET", "/v1/places/sample-fiji?sessionToken=a%20b",
         {{"X-Goog-Api-Key", key}, {"X-Goog-FieldMask", mask}}, {}, 400, "INVALID_ARGUMENT"},
        {"details without key", "GET", "/v1/places/sample-fiji", {{"X-Goog-FieldMask", mask}}, {}, 403, "PERMISSION_DENIED"},
        {"details of an unknown place", "GET", "/v1/places/nowhere", {{"X-Goog-Api-Key", key}, {"X-Goog-FieldMask", mask}}, {}, 404,
         "NOT_FOUND"},
    };
    http::Session session;
    for (const Case& c : cases) {
        http::Request request;
        request.method = c.method;
        request.url = PlacesBackend::process().url(c.path);
        request.headers = c.headers;
        request.body = c.body;
        // Content-Type is added only when there is a body; requests without a body send none.
        if (!c.body.isEmpty())
            request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        const auto reply = await<http::Response>([&](auto completion) { return session.send(request, completion); });
        // Any completed exchange passes here whatever its status; the status itself is checked
        // below from the reply.
        ASSERT_TRUE(reply && *reply) << c.name;
        EXPECT_EQ((*reply)->statusCode, c.status) << c.name;
        const QJsonObject error = QJsonDocument::fromJson((*reply)->data).object().value("error").toObject();
        EXPECT_EQ(error.value("status").toString(), c.errorStatus) << c.name;
        // The error object repeats the HTTP status as its code.
        EXPECT_EQ(error.value("code").toInt(), c.status) << c.name;
        EXPECT_FALSE(error.value("message").toString().isEmpty()) << c.name;
    }
    // The geocoding endpoint reports a bad latlng with HTTP 200 and a status field, unlike the
    // places endpoints above.
    const auto invalidLatLng = await<http::Response>([&](auto completion) {
        return session.get(PlacesBackend::process().url("/maps/api/geocode/json"), {{"latlng", "north"}, {"key", key}}, completion);
    });
    ASSERT_TRUE(invalidLatLng && *invalidLatLng);
    EXPECT_EQ((*invalidLatLng)->statusCode, 200);
    EXPECT_EQ(QJsonDocument::fromJson((*invalidLatLng)->data).object().value("status").toString(), "INVALID_REQUEST");
}

TEST_F(PlacesClientTest, ASessionOverTheClientAnswersOnlyTheLatestText)
{
    auto client = std::make_shared<PlacesClient>(PlacesBackend::configuration());
    AutocompleteSession session(client, std::chrono::milliseconds(1));
    QStringList answered;
    QList<Prediction> latest;
    // Records every query the handler was called for, in order; predictions are kept only from
    // successful answers.
    session.setPredictionsHandler([&](const QString& query, const base::Result<QList<Prediction>>& result) {
        answered.append(query);
        if (result)
            latest = *result;
    });
    session.setQuery("Pa");
    // Lets 5 ms pass, longer than the 1 ms given to the session, before the text changes.
    testsupport::spin(std::chrono::milliseconds(5));
    session.setQuery("Mos");
    // answered may also hold "Pa"; only its last entry is constrained below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered.contains("Mos"); }, std::chrono::seconds(10)));
    // The extra 100 ms leaves time for a late answer to "Pa"; the next check requires "Mos" to
    // stay last.
    testsupport::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(answered.last(), "Mos");
    ASSERT_FALSE(latest.isEmpty());
    EXPECT_EQ(latest.first().placeId, "sample-moscow");
}

} // namespace
