/*
 * Turns the service's JSON replies into predictions, place details, geocoding results and service
 * errors. Each reader first requires a JSON object at the top level and reports anything else as
 * an invalid reply. A required value of the wrong shape fails the whole reply instead of being
 * skipped, while missing optional parts fall back to empty values or derived text.
 */
#include "places/ReplyReading.h"

#include "places/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace places {

namespace {

std::optional<QJsonObject> jsonObject(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Valid JSON whose top level is an array or a scalar is rejected as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

base::Error invalidReply()
{
    return Errors::make(Errors::invalidReply);
}

// `object[key].text`, a FormattableText of the protocol; empty when absent.
QString formattedText(const QJsonObject& object, const QString& key)
{
    return object.value(key).toObject().value(QStringLiteral("text")).toString();
}

std::optional<Coordinate> latLng(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue latitude = object.value(QStringLiteral("latitude"));
    const QJsonValue longitude = object.value(QStringLiteral("longitude"));
    // Only JSON numbers are accepted, so a string like "1.5" fails. isValid then checks the
    // ranges.
    if (!latitude.isDouble() || !longitude.isDouble())
        return std::nullopt;
    const Coordinate coordinate{latitude.toDouble(), longitude.toDouble()};
    if (!coordinate.isValid())
        return std::nullopt;
    return coordinate;
}

std::optional<Prediction> prediction(const QJsonObject& placePrediction)
{
    const QJsonValue placeId = placePrediction.value(QStringLiteral("placeId"));
    // A prediction needs a non-empty string identifier, or it is not read.
    if (!placeId.isString() || placeId.toString().isEmpty())
        return std::nullopt;
    Prediction result;
    result.placeId = placeId.toString();
    result.fullText = formattedText(placePrediction, QStringLiteral("text"));
    const QJsonObject structured = placePrediction.value(QStringLiteral("structuredFormat")).toObject();
    result.primaryText = formattedText(structured, QStringLiteral("mainText"));
    result.secondaryText = formattedText(structured, QStringLiteral("secondaryText"));
    // The main text falls back to the full text. With neither, the prediction cannot be read.
    if (result.primaryText.isEmpty())
        result.primaryText = result.fullText;
    if (result.primaryText.isEmpty())
        return std::nullopt;
    // A missing full text is rebuilt. For example, "Paris" and "France" give "Paris, France", and
    // "Paris" alone gives "Paris".
    if (result.fullText.isEmpty())
        result.fullText = result.secondaryText.isEmpty() ? result.primaryText
                                                         : result.primaryText + QStringLiteral(", ") + result.secondaryText;
    for (const QJsonValue type : placePrediction.value(QStringLiteral("types")).toArray()) {
        if (type.isString())
            result.types.append(type.toString());
    }
    return result;
}

} // namespace

base::Result<QList<Prediction>> readPredictions(const QByteArray& data)
{
    const auto root = jsonObject(data);
    if (!root)
        return base::failure(invalidReply());
    const QJsonValue suggestions = root->value(QStringLiteral("suggestions"));
    // A reply without a suggestions key is an empty list, not an error.
    if (suggestions.isUndefined())
        return QList<Prediction>{};
    if (!suggestions.isArray())
        return base::failure(invalidReply());
    QList<Prediction> result;
    for (const QJsonValue suggestion : suggestions.toArray()) {
        if (!suggestion.isObject())
            return base::failure(invalidReply());
        const QJsonValue placePrediction = suggestion.toObject().value(QStringLiteral("placePrediction"));
        // Suggestions without a placePrediction are skipped. A placePrediction that is not an
        // object reads as empty and then fails on its missing identifier.
        if (placePrediction.isUndefined())
            continue;
        const auto read = prediction(placePrediction.toObject());
        if (!read)
            return base::failure(invalidReply());
        // Predictions past kMaximumPredictions are still read and checked, so a bad one later in
        // the list still fails the reply, but they are not kept.
        if (result.size() < kMaximumPredictions)
            result.append(*read);
    }
    return result;
}

base::Result<Place> readPlace(const QByteArray& data)
{
    const auto root = jsonObject(data);
    if (!root)
        return base::failure(invalidReply());
    // The location is the only required field. The identifier and address default to empty
    // strings.
    const auto location = latLng(root->value(QStringLiteral("location")));
    if (!location)
        return base::failure(invalidReply());
    Place place;
    place.placeId = root->value(QStringLiteral("id")).toString();
    place.coordinate = *location;
    place.formattedAddress = root->value(QStringLiteral("formattedAddress")).toString();
    place.name = formattedText(*root, QStringLiteral("displayName"));
    // A place without a display name is named by its formatted address.
    if (place.name.isEmpty())
        place.name = place.formattedAddress;
    const QJsonValue viewport = root->value(QStringLiteral("viewport"));
    if (!viewport.isUndefined()) {
        const auto low = latLng(viewport.toObject().value(QStringLiteral("low")));
        const auto high = latLng(viewport.toObject().value(QStringLiteral("high")));
        // A viewport is optional. When present, both corners must be valid coordinates and low
        // must not lie north of high. Longitudes are not compared.
        if (!low || !high || low->latitude > high->latitude)
            return base::failure(invalidReply());
        place.viewport = Viewport{*low, *high};
    }
    return place;
}

base::Error readServiceError(const QByteArray& data)
{
    const auto root = jsonObject(data);
    // A body that is not JSON, or has no error message, still yields a service failure, with the
    // generic text.
    const QString message = root ? root->value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString()
                                 : QString();
    return Errors::make(Errors::serviceFailure, message);
}

base::Result<std::optional<GeocodedAddress>> readGeocoding(const QByteArray& data)
{
    const auto root = jsonObject(data);
    if (!root)
        return base::failure(invalidReply());
    const QJsonValue status = root->value(QStringLiteral("status"));
    if (!status.isString())
        return base::failure(invalidReply());
    // ZERO_RESULTS is a successful answer with no address.
    if (status.toString() == u"ZERO_RESULTS")
        return std::optional<GeocodedAddress>();
    // Any status other than OK and ZERO_RESULTS is a service failure carrying error_message when
    // the reply has one.
    if (status.toString() != u"OK")
        return base::failure(Errors::make(Errors::serviceFailure, root->value(QStringLiteral("error_message")).toString()));
    const QJsonValue results = root->value(QStringLiteral("results"));
    // Missing results reads as an empty list, and only the first result is used.
    if (!results.isArray() && !results.isUndefined())
        return base::failure(invalidReply());
    const QJsonArray list = results.toArray();
    if (list.isEmpty())
        return std::optional<GeocodedAddress>();
    if (!list.first().isObject())
        return base::failure(invalidReply());
    GeocodedAddress address;
    address.formattedAddress = list.first().toObject().value(QStringLiteral("formatted_address")).toString();
    address.lines = addressLines(address.formattedAddress);
    return std::optional<GeocodedAddress>(address);
}

// Splits at commas, trimming each part and dropping empty ones. For example, "1 Main St, ,
// Springfield" gives two lines.
QStringList addressLines(const QString& formattedAddress)
{
    QStringList lines;
    for (const QString& part : formattedAddress.split(QLatin1Char(','))) {
        const QString line = part.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

} // namespace places
