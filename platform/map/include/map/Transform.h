#pragma once

#include "map/CameraOptions.h"
#include "map/CameraState.h"
#include "map/CoordinateBounds.h"
#include "map/CoordinateQuad.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <span>

namespace map {

// The camera of a map view as a plain value: no drawing, no input.
//
// Web Mercator as vector maps use it: at zoom z the world is 512 * 2^z points wide.
// "World points" below are points on that world at the current zoom, from its north-west
// corner; "view points" are points of the view, from its top-left corner. The centre
// coordinate sits at the centre of the view minus its padding; the bearing turns the map
// so that the top of the view faces that many degrees clockwise from north.
// - zoom stays within [kMinZoom, kMaxZoom], latitudes within the Mercator limit, the
//   centre's longitude within [-180, 180) and the bearing within (-180, 180];
// - pitch is always 0: a requested pitch is ignored.
class Transform {
public:
    static constexpr double kMinZoom = 0;
    static constexpr double kMaxZoom = 22;

    Transform() = default;
    explicit Transform(QSizeF size, const CameraOptions& camera = {});

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);

    CameraState cameraState() const;
    // Absent fields stay as they are.
    void setCamera(const CameraOptions& camera);

    LatLng center() const { return m_center; }
    double zoom() const { return m_zoom; }
    double bearing() const { return m_bearing; }
    double pitch() const { return 0; }
    EdgeInsets padding() const { return m_padding; }

    // 512 * 2^zoom.
    double worldSize() const;
    // The view point at which the centre coordinate is shown.
    QPointF centerPoint() const;

    QPointF project(const LatLng& coordinate) const;
    // Longitudes come back unwrapped (beyond +-180 for points beyond the world's edges).
    LatLng unproject(const QPointF& worldPoint) const;

    QPointF viewPoint(const LatLng& coordinate) const;
    // The coordinate under a view point, longitude continuous with the centre's.
    LatLng coordinate(const QPointF& viewPoint) const;

    // Maps world points to view points.
    QTransform worldToView() const;

    CoordinateQuad corners(const QRectF& viewRect) const;
    // The box around the four corners of `viewRect`; a view wider than the world gives
    // longitudes -180 to 180.
    CoordinateBounds coordinateBounds(const QRectF& viewRect) const;

    // The camera that shows all `coordinates` inside `insets` of this view, turned to
    // `bearing`: centre, zoom, bearing, pitch and padding (= insets). Longitudes count as
    // given: a set across the antimeridian fits the short way only when its longitudes run
    // on beyond 180. No coordinates give empty options; a view with no room inside the
    // insets gives no zoom.
    CameraOptions camera(std::span<const LatLng> coordinates, const EdgeInsets& insets, double bearing,
                         double pitch) const;

private:
    QSizeF m_size;
    LatLng m_center;
    EdgeInsets m_padding;
    double m_zoom = 0;
    double m_bearing = 0;
};

} // namespace map
