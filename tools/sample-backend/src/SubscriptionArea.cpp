/*
 * Turns JSON subscription parameters into a one-ring polygon area plus the numbers year and year2,
 * returning nullopt for any input whose shape differs from that.
 */
#include "samplebackend/SubscriptionArea.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace samplebackend {

std::optional<SubscriptionArea> SubscriptionArea::parse(const QString& paramsText)
{
    // Text that is not a JSON object parses to an empty object, which the checks below reject.
    const QJsonObject params = QJsonDocument::fromJson(paramsText.toUtf8()).object();
    const QJsonArray rings = params.value("geometry").toObject().value("coordinates").toArray();
    // Exactly one ring, so polygons with holes are refused.
    if (rings.size() != 1 || !params.value("year").isDouble() || !params.value("year2").isDouble())
        return std::nullopt;
    std::vector<GeoPoint> ring;
    for (const QJsonValue& position : rings.first().toArray()) {
        const QJsonArray pair = position.toArray();
        if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
            return std::nullopt;
        ring.push_back({pair[0].toDouble(), pair[1].toDouble()});
    }
    // At least four positions with the last repeating the first: a closed ring around at least a
    // triangle.
    if (ring.size() < 4 || !(ring.front() == ring.back()))
        return std::nullopt;
    return SubscriptionArea{Polygon(std::move(ring)), params.value("year").toInt(), params.value("year2").toInt()};
}

} // namespace samplebackend
