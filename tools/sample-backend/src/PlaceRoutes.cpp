/*
 * Mocks three place services that all answer from one Gazetteer: autocomplete (POST
 * /v1/places:autocomplete), place details (GET /v1/places/<id>) and reverse geocoding (GET
 * /maps/api/geocode/json). The first two take the key from the X-Goog-Api-Key header and report
 * errors through HTTP status codes and an error object. The geocoder takes the key as a query
 * parameter and always answers 200 with a status string. The options and gazetteer live in one
 * Places object shared by the three handlers. An empty configured key accepts any non-empty key.
 */
#include "samplebackend/PlaceRoutes.h"

#include "samplebackend/Gazetteer.h"
#include "samplebackend/JsonReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>

namespace samplebackend {

namespace {

// The most suggestions one autocomplete reply lists.
constexpr int kSuggestionLimit = 5;

// Built once in registerPlaceRoutes and held by shared_ptr in every handler, so it lives as long
// as the handlers do.
struct Places {
    PlaceRouteOptions options;
    Gazetteer gazetteer;
};

// The place service wants its key in the X-Goog-Api-Key header; replies when it is missing or wrong.
bool keyAccepted(const Places& places, const httplib::Request& request, httplib::Response& response)
{
    const QString key = QString::fromStdString(request.get_header_value("X-Goog-Api-Key"));
    // A missing key answers 403 and a wrong one 400; with no configured key, any non-empty key
    // passes.
    if (key.isEmpty()) {
        replyError(response, 403, "PERMISSION_DENIED",
                   "The request is missing a valid API key. Send it in the X-Goog-Api-Key header.");
        return false;
    }
    if (!places.options.apiKey.isEmpty() && key != places.options.apiKey) {
        replyError(response, 400, "INVALID_ARGUMENT", "API key not valid. Please pass a valid API key.");
        return false;
    }
    return true;
}

// URL- and filename-safe base64 text of at most 36 characters.
bool isValidSessionToken(const QString& token)
{
    // Allows one to 36 characters from letters, digits, _, = and -: "abc_12==" passes, while "a
    // b", "a+b" and any 37-character token fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_=-]{1,36}$"));
    return pattern.match(token).hasMatch();
}

void refuseSessionToken(httplib::Response& response)
{
    replyError(response, 400, "INVALID_ARGUMENT",
               "Invalid sessionToken: it must be URL- and filename-safe base64 text of at most 36 characters.");
}

QJsonObject text(const QString& value)
{
    return {{"text", value}};
}

QJsonObject latLng(double lat, double lng)
{
    return {{"latitude", lat}, {"longitude", lng}};
}

QJsonObject suggestion(const GazetteerEntry& entry)
{
    // The full text joins name and secondary with ", ", e.g. "Main Square, Old Town". With no
    // secondary it is the name alone, and secondaryText is left out.
    const QString full = entry.secondary.isEmpty() ? entry.name : entry.name + ", " + entry.secondary;
    QJsonObject structured{{"mainText", text(entry.name)}};
    if (!entry.secondary.isEmpty())
        structured.insert("secondaryText", text(entry.secondary));
    return {{"placePrediction", QJsonObject{{"place", "places/" + entry.id},
                                            {"placeId", entry.id},
                                            {"text", text(full)},
                                            {"structuredFormat", structured},
                                            {"types", QJsonArray::fromStringList(entry.types)}}}};
}

// The fields of `entry` that `mask` names ("*" for all).
QJsonObject details(const GazetteerEntry& entry, const QStringList& mask)
{
    // Mask entries are matched exactly after splitting on commas, so "id,location" gives just
    // those two fields; a "*" entry anywhere gives all of them.
    const auto wanted = [&mask](const char* field) { return mask.contains("*") || mask.contains(field); };
    QJsonObject place;
    if (wanted("id"))
        place.insert("id", entry.id);
    if (wanted("name"))
        place.insert("name", "places/" + entry.id);
    if (wanted("displayName"))
        place.insert("displayName", QJsonObject{{"text", entry.name}, {"languageCode", "en"}});
    if (wanted("formattedAddress"))
        place.insert("formattedAddress", entry.formattedAddress);
    if (wanted("location"))
        place.insert("location", latLng(entry.lat, entry.lng));
    // viewport is left out, even when asked for, if the entry has none.
    if (wanted("viewport") && entry.viewport)
        place.insert("viewport", QJsonObject{{"low", latLng(entry.viewport->lowLat, entry.viewport->lowLng)},
                                             {"high", latLng(entry.viewport->highLat, entry.viewport->highLng)}});
    if (wanted("types"))
        place.insert("types", QJsonArray::fromStringList(entry.types));
    return place;
}

void registerAutocomplete(Server& server, const std::shared_ptr<Places>& places)
{
    server.post(R"(/v1/places:autocomplete)", [places](const httplib::Request& request, httplib::Response& response) {
        if (!keyAccepted(*places, request, response))
            return;
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
        // Checks run in the order key, JSON body, input, then sessionToken, and the first failure
        // becomes the reply.
        if (error.error != QJsonParseError::NoError || !json.isObject())
            return replyError(response, 400, "INVALID_ARGUMENT", "The request body must be a JSON object.");
        const QJsonObject body = json.object();
        if (!body.value("input").isString())
            return replyError(response, 400, "INVALID_ARGUMENT", "input is required and must be a string.");
        const QJsonValue token = body.value("sessionToken");
        // The token is optional, but when present it must be a valid string: a number or an empty
        // string is refused.
        if (!token.isUndefined() && !(token.isString() && isValidSessionToken(token.toString())))
            return refuseSessionToken(response);
        QJsonArray suggestions;
        // complete gives entries for the input, at most kSuggestionLimit of them.
        for (const GazetteerEntry* entry : places->gazetteer.complete(body.value("input").toString(), kSuggestionLimit))
            suggestions.append(suggestion(*entry));
        // The service leaves the list out when nothing matches.
        replyObject(response, 200, suggestions.isEmpty() ? QJsonObject{} : QJsonObject{{"suggestions", suggestions}});
    });
}

void registerDetails(Server& server, const std::shared_ptr<Places>& places)
{
    // The id is one path segment, so /v1/places/a/b does not match this route.
    server.get(R"(/v1/places/([^/]+))", [places](const httplib::Request& request, httplib::Response& response) {
        if (!keyAccepted(*places, request, response))
            return;
        const QString mask = QString::fromStdString(request.get_header_value("X-Goog-FieldMask"));
        if (mask.isEmpty())
            return replyError(response, 400, "INVALID_ARGUMENT",
                              "FieldMask is a required parameter. Send it in the X-Goog-FieldMask header.");
        // Blanks are refused rather than trimmed, so "id, location" fails.
        if (mask.contains(' '))
            return replyError(response, 400, "INVALID_ARGUMENT", "The field mask may not contain blanks.");
        // Here the session token comes from the query string rather than the body, and it is
        // checked only when present.
        if (request.has_param("sessionToken") && !isValidSessionToken(QString::fromStdString(request.get_param_value("sessionToken"))))
            return refuseSessionToken(response);
        const GazetteerEntry* entry = places->gazetteer.find(QString::fromStdString(request.matches[1]));
        if (!entry)
            return replyError(response, 404, "NOT_FOUND", "The place was not found.");
        replyObject(response, 200, details(*entry, mask.split(',')));
    });
}

QJsonObject geocodingResult(const GazetteerEntry& entry)
{
    QJsonArray components;
    // Each ", "-separated part of the address becomes one component with equal long and short
    // names and no types, so "A, B, C" gives three.
    for (const QString& part : entry.formattedAddress.split(", "))
        components.append(QJsonObject{{"long_name", part}, {"short_name", part}, {"types", QJsonArray{}}});
    QJsonObject geometry{{"location", QJsonObject{{"lat", entry.lat}, {"lng", entry.lng}}},
                         {"location_type", entry.isCity() ? "APPROXIMATE" : "GEOMETRIC_CENTER"}};
    if (entry.viewport)
        geometry.insert("viewport", QJsonObject{{"northeast", QJsonObject{{"lat", entry.viewport->highLat}, {"lng", entry.viewport->highLng}}},
                                                {"southwest", QJsonObject{{"lat", entry.viewport->lowLat}, {"lng", entry.viewport->lowLng}}}});
    return {{"formatted_address", entry.formattedAddress},
            {"address_components", components},
            {"geometry", geometry},
            {"place_id", entry.id},
            {"types", QJsonArray::fromStringList(entry.types)}};
}

void replyGeocoding(httplib::Response& response, const QString& status, const QJsonArray& results, const QString& message = {})
{
    QJsonObject body{{"status", status}, {"results", results}};
    // error_message appears only when a message is given, so OK and ZERO_RESULTS replies carry
    // none.
    if (!message.isEmpty())
        body.insert("error_message", message);
    replyObject(response, 200, body);
}

// "LAT,LNG" in range, or nothing.
std::optional<std::pair<double, double>> readLatLng(const QString& text)
{
    // Exactly two comma-separated numbers are needed, with blanks around them allowed: "52.5,
    // 13.4" passes, while "52.5", "1,2,3" and "91,0" give nothing.
    const QStringList parts = text.split(',');
    if (parts.size() != 2)
        return std::nullopt;
    bool latOk = false;
    bool lngOk = false;
    const double lat = parts[0].trimmed().toDouble(&latOk);
    const double lng = parts[1].trimmed().toDouble(&lngOk);
    if (!latOk || !lngOk || std::abs(lat) > 90 || std::abs(lng) > 180)
        return std::nullopt;
    return std::pair{lat, lng};
}

void registerGeocoder(Server& server, const std::shared_ptr<Places>& places)
{
    server.get(R"(/maps/api/geocode/json)", [places](const httplib::Request& request, httplib::Response& response) {
        // The classic protocol answers 200 in every case and says what went wrong in "status".
        const QString key = QString::fromStdString(request.get_param_value("key"));
        // The key is checked before latlng, so a request with neither gets REQUEST_DENIED.
        if (key.isEmpty())
            return replyGeocoding(response, "REQUEST_DENIED", {},
                                  "You must use an API key to authenticate each request to this service.");
        if (!places->options.apiKey.isEmpty() && key != places->options.apiKey)
            return replyGeocoding(response, "REQUEST_DENIED", {}, "The provided API key is invalid.");
        // A missing latlng parameter reads as empty text, which readLatLng refuses.
        const auto point = readLatLng(QString::fromStdString(request.get_param_value("latlng")));
        if (!point)
            return replyGeocoding(response, "INVALID_REQUEST", {}, "Invalid request. Invalid 'latlng' parameter.");
        QJsonArray results;
        for (const GazetteerEntry* entry : places->gazetteer.addressesAt(point->first, point->second))
            results.append(geocodingResult(*entry));
        // An empty result list is still sent, with ZERO_RESULTS as the status.
        replyGeocoding(response, results.isEmpty() ? "ZERO_RESULTS" : "OK", results);
    });
}

} // namespace

void registerPlaceRoutes(Server& server, PlaceRouteOptions options)
{
    auto places = std::make_shared<Places>(Places{std::move(options), Gazetteer()});
    registerAutocomplete(server, places);
    registerDetails(server, places);
    registerGeocoder(server, places);
}

} // namespace samplebackend
