/*
 * Builds the archive's "photo.getByBounds" request for a map box and writes its parameters as
 * text. forBox validates the zoom and the four coordinates and fills the fields. paramsText writes
 * the ring through coordinateText together with the zoom, the years and the local-work flag;
 * encoded() wraps that text with the method name, and parameters() reads the encoding back as a
 * map. Coordinates are written with shortest round-trip digits, not a fixed precision.
 */
#include "core/PhotosRequest.h"

#include <QJsonDocument>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace core {

QString coordinateText(double value)
{
    // NaN and infinity are handled first because the parsing below expects a text with digits and
    // an exponent.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // Shortest round-trip digits in scientific form, e.g. "3.04e+01" or "-5e-05".
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    // A buffer that is too small, or any other conversion error, falls back to 17 significant
    // digits.
    if (ec != std::errc())
        return QString::number(value, 'g', 17);
    std::string scientific(buffer, end);

    // The sign is split off so that digits holds only the mantissa: "-3.04e+01" gives digits "304"
    // and exponent 1.
    const bool negative = scientific.front() == '-';
    if (negative)
        scientific.erase(0, 1);
    const auto ePos = scientific.find('e');
    std::string digits = scientific.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(scientific.substr(ePos + 1));

    std::string text;
    // Exponent form is used below 1e-4 or above 2^54 in magnitude, and never for zero. For
    // example, 0.00005 becomes "5e-05", with the exponent padded to two digits, and 2e16 becomes
    // "2e+16".
    const bool exponential = value != 0 && (exponent < -4 || std::fabs(value) > 0x1.0p54);
    if (exponential) {
        text = digits.substr(0, 1);
        if (digits.size() > 1)
            text += '.' + digits.substr(1);
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10)
            text += '0';
        text += std::to_string(magnitude);
    } else if (exponent < 0) {
        // 0.001 has exponent -3 and digits "1", so it is written as "0." plus two zeros plus "1".
        text = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        // 30.4 has exponent 1, so two integer digits: "30" + "." + "4". For 30 the digit "3" is
        // padded to "30" and followed by ".0"; zero becomes "0.0".
        const size_t integerDigits = size_t(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text = digits + std::string(integerDigits - digits.size(), '0') + ".0";
        } else {
            text = digits.substr(0, integerDigits) + '.' + digits.substr(integerDigits);
        }
    }
    if (negative)
        text.insert(0, 1, '-');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

namespace {

// The zoom rounded half away from zero, plus `offset`; nothing when the zoom is not finite or the
// sum does not fit a 64-bit whole number.
std::optional<qint64> requestZoom(double zoom, qint64 offset)
{
    // NaN and infinity have no whole value.
    if (!std::isfinite(zoom))
        return std::nullopt;
    const double rounded = std::round(zoom);  // halves away from zero
    // 2^63 itself does not fit; everything below it does.
    if (rounded >= 0x1.0p63 || rounded < -0x1.0p63)
        return std::nullopt;
    // The range check above keeps this conversion within qint64.
    const auto whole = static_cast<qint64>(rounded);
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // The addition is checked before it is made, because signed overflow is undefined; a whole
    // value within 1 of the maximum with offset 2 gives nothing.
    if ((offset > 0 && whole > kMax - offset) || (offset < 0 && whole < kMin - offset))
        return std::nullopt;
    return whole + offset;
}

} // namespace

std::expected<PhotosRequest, PhotosRequest::Fault> PhotosRequest::forBox(double maxLat, double maxLng, double minLat,
                                                                         double minLng, double zoom, int year,
                                                                         int year2, Options options)
{
    // The zoom is checked first, so a NaN zoom with NaN coordinates reports Fault::zoom. Zoom 12.5
    // with offset 0 gives 13; -2.5 gives -3.
    const auto requestedZoom = requestZoom(zoom, options.zoomOffset);
    if (!requestedZoom)
        return std::unexpected(Fault::zoom);
    for (double coordinate : {maxLat, maxLng, minLat, minLng}) {
        if (!std::isfinite(coordinate))
            return std::unexpected(Fault::coordinate);
    }
    PhotosRequest request;
    request.zoom = *requestedZoom;
    request.geometry = ring(maxLat, maxLng, minLat, minLng);
    request.year = year;
    request.year2 = year2;
    request.alwaysLocalWork = options.alwaysLocalWork;
    return request;
}

QList<QList<double>> PhotosRequest::ring(double maxLat, double maxLng, double minLat, double minLng)
{
    // Longitude comes first in each pair, as in GeoJSON positions; the first corner repeats at the
    // end to close the ring.
    return {{maxLng, maxLat}, {minLng, maxLat}, {minLng, minLat}, {maxLng, minLat}, {maxLng, maxLat}};
}

QString PhotosRequest::paramsText() const
{
    QString ring = QStringLiteral("[");
    for (qsizetype i = 0; i < geometry.size(); ++i) {
        if (i > 0)
            ring += QLatin1String(", ");
        ring += QLatin1Char('[');
        const QList<double>& pair = geometry[i];
        for (qsizetype j = 0; j < pair.size(); ++j) {
            if (j > 0)
                ring += QLatin1String(", ");
            ring += coordinateText(pair[j]);
        }
        ring += QLatin1Char(']');
    }
    ring += QLatin1Char(']');

    // Local work is on when the options ask for it or the zoom is 17 or more: zoom 16 gives false,
    // 17 gives true. The zoom and years are written as plain integers.
    return QLatin1String("{\"z\":") + QString::number(zoom)
        + QLatin1String(",\"localWork\":") + (alwaysLocalWork || zoom >= 17 ? QLatin1String("true") : QLatin1String("false"))
        + QLatin1String(", \"geometry\":{\"type\":\"Polygon\", \"coordinates\":[") + ring
        + QLatin1String("]},\"year\":") + QString::number(year)
        + QLatin1String(",\"year2\":") + QString::number(year2)
        + QLatin1String("}");
}

QJsonObject PhotosRequest::encoded() const
{
    // "params" holds a string, so the encoded JSON carries the parameter text quoted, not as a
    // nested object.
    return QJsonObject{{QStringLiteral("method"), m_path}, {QStringLiteral("params"), paramsText()}};
}

std::optional<QVariantMap> PhotosRequest::parameters() const
{
    // Encode, then read the JSON back, as the wire form is defined by the encoding.
    const QByteArray json = QJsonDocument(encoded()).toJson(QJsonDocument::Compact);
    // A parse error or a non-object document gives no parameters.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // The map holds "method" and "params", both as strings.
    return document.object().toVariantMap();
}

} // namespace core
