#pragma once

#include "core/Request.h"

#include <QJsonObject>
#include <QList>

namespace core {

// "photo.getByBounds": the photos and clusters inside a polygon for a zoom and a year range.
// Encodes as {"method": path, "params": paramsText()}.
class PhotosRequest final : public Request {
public:
    QString m_path = QStringLiteral("photo.getByBounds");
    qint64 zoom = 0;
    QList<QList<double>> geometry;  // one closed ring of [longitude, latitude] pairs
    int year = 0;
    int year2 = 0;

    QString path() const override { return m_path; }
    std::optional<QVariantMap> parameters() const override;

    // The params text, written piece by piece (not by a JSON encoder), blanks included:
    // {"z":12,"localWork":false, "geometry":{"type":"Polygon", "coordinates":[[[30.4, 59.95], ...]]},"year":1826,"year2":2000}
    QString paramsText() const;
    QJsonObject encoded() const;
};

// The shortest decimal text that reads back as the same double; whole values keep one
// decimal place (30.0) and small or huge magnitudes take exponent form (5e-05, 1e+16).
QString coordinateText(double value);

} // namespace core
