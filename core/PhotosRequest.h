#pragma once

#include "core/Request.h"

#include <QJsonObject>
#include <QList>

#include <expected>

namespace core {

// "photo.getByBounds": the photos and clusters inside a polygon for a zoom and a year range.
// Encodes as {"method": path, "params": paramsText()}.
class PhotosRequest final : public Request {
public:
    // How a request for a map box is made. The map asks for the box at its own zoom; a
    // subscription asks some levels deeper and for local work at every zoom.
    struct Options {
        qint64 zoomOffset = 0;         // added to the rounded zoom
        bool alwaysLocalWork = false;  // "localWork" true also below zoom 17
    };

    // Why a box makes no request.
    enum class Fault {
        zoom,        // not finite, or (with the offset) beyond a 64-bit whole number
        coordinate,  // a latitude or longitude that is not finite
    };

    // The request for the box from (minLat, minLng) to (maxLat, maxLng) and the years: its ring
    // is ring(maxLat, maxLng, minLat, minLng), its zoom `zoom` rounded half away from zero plus
    // the offset. The zoom is checked before the coordinates.
    static std::expected<PhotosRequest, Fault> forBox(double maxLat, double maxLng, double minLat, double minLng,
                                                      double zoom, int year, int year2, Options options);

    // The closed ring of the box: NE, NW, SW, SE, NE as [longitude, latitude] pairs.
    static QList<QList<double>> ring(double maxLat, double maxLng, double minLat, double minLng);

    qint64 zoom = 0;
    QList<QList<double>> geometry;  // one closed ring of [longitude, latitude] pairs
    int year = 0;
    int year2 = 0;
    bool alwaysLocalWork = false;  // else local work from zoom 17 on

    QString path() const override { return m_path; }
    std::optional<QVariantMap> parameters() const override;

    // The params text, written piece by piece (not by a JSON encoder), blanks included:
    // {"z":12,"localWork":false, "geometry":{"type":"Polygon", "coordinates":[[[30.4, 59.95], ...]]},"year":1826,"year2":2000}
    QString paramsText() const;
    QJsonObject encoded() const;

private:
    QString m_path = QStringLiteral("photo.getByBounds");
};

// The shortest decimal text that reads back as the same double; whole values keep one
// decimal place (30.0) and small or huge magnitudes take exponent form (5e-05, 1e+16).
QString coordinateText(double value);

} // namespace core
