/*
 * Holds a camera of center, padding, zoom and bearing over a view of a given size, and converts
 * between coordinates, world pixels at the current zoom, and view points. setCamera applies only
 * the fields that are present and finite and clamps them, leaving the others as they were.
 * camera() works in the other direction, computing the center, bearing and zoom that fit a set of
 * coordinates into the view.
 */
#include "map/Transform.h"

#include "Rotation.h"
#include "map/Mercator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace map {

namespace {

// Maps any bearing into (-180, 180]. 270 becomes -90, and -540 becomes -180 through fmod and then
// 180.
double normalizedBearing(double bearing)
{
    double result = std::fmod(bearing, 360.0);
    if (result > 180.0)
        result -= 360.0;
    else if (result <= -180.0)
        result += 360.0;
    return result;
}

bool finite(const LatLng& coordinate)
{
    return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude);
}

bool finite(const EdgeInsets& insets)
{
    return std::isfinite(insets.top) && std::isfinite(insets.left) && std::isfinite(insets.bottom)
        && std::isfinite(insets.right);
}


} // namespace

Transform::Transform(QSizeF size, const CameraOptions& camera)
{
    setSize(size);
    setCamera(camera);
}

void Transform::setSize(QSizeF size)
{
    m_size = QSizeF(std::max(0.0, size.width()), std::max(0.0, size.height()));
}

// The fifth value is always 0.
CameraState Transform::cameraState() const
{
    return {m_center, m_padding, m_zoom, m_bearing, 0};
}

void Transform::setCamera(const CameraOptions& camera)
{
    // Latitude is clamped by mercator::clampLatitude and longitude is wrapped.
    if (camera.center && finite(*camera.center))
        m_center = {mercator::clampLatitude(camera.center->latitude), mercator::wrapLongitude(camera.center->longitude)};
    if (camera.padding && finite(*camera.padding)) {
        const auto& p = *camera.padding;
        // Negative insets become 0.
        m_padding = {std::max(0.0, p.top), std::max(0.0, p.left), std::max(0.0, p.bottom), std::max(0.0, p.right)};
    }
    if (camera.zoom && std::isfinite(*camera.zoom))
        m_zoom = std::clamp(*camera.zoom, kMinZoom, kMaxZoom);
    if (camera.bearing && std::isfinite(*camera.bearing))
        m_bearing = normalizedBearing(*camera.bearing);
}

double Transform::worldSize() const
{
    // Doubles for each zoom step.
    return mercator::kWorldSize * std::exp2(m_zoom);
}

// The middle of the area inside the padding. A 400 px width with left padding 100 and right
// padding 0 gives 100 + 300/2 = 250.
QPointF Transform::centerPoint() const
{
    return {m_padding.left + (m_size.width() - m_padding.left - m_padding.right) / 2,
            m_padding.top + (m_size.height() - m_padding.top - m_padding.bottom) / 2};
}

QPointF Transform::project(const LatLng& coordinate) const
{
    return mercator::toUnit(coordinate) * worldSize();
}

LatLng Transform::unproject(const QPointF& worldPoint) const
{
    return mercator::fromUnit(worldPoint / worldSize());
}

QPointF Transform::viewPoint(const LatLng& coordinate) const
{
    // The offset from the center in world pixels is rotated by -bearing, so that the bearing
    // points up in the view. coordinate() undoes this.
    return centerPoint() + detail::rotated(project(coordinate) - project(m_center), -m_bearing);
}

LatLng Transform::coordinate(const QPointF& viewPoint) const
{
    return unproject(project(m_center) + detail::rotated(viewPoint - centerPoint(), m_bearing));
}

// The same mapping as viewPoint as a QTransform. The last operation added is applied to a point
// first, so a point is moved by -world, then rotated, then moved to the center.
QTransform Transform::worldToView() const
{
    const QPointF center = centerPoint();
    const QPointF world = project(m_center);
    QTransform transform;
    transform.translate(center.x(), center.y());
    transform.rotate(-m_bearing);
    transform.translate(-world.x(), -world.y());
    return transform;
}

CoordinateQuad Transform::corners(const QRectF& viewRect) const
{
    return {coordinate(viewRect.topLeft()), coordinate(viewRect.topRight()), coordinate(viewRect.bottomLeft()),
            coordinate(viewRect.bottomRight())};
}

// The min and max of the four corner coordinates. A span of 360° or more becomes the whole world.
// Otherwise both edges are shifted so that the west edge is wrapped and the width is kept, so
// -190..-170 becomes 170..190 with the east edge beyond 180.
CoordinateBounds Transform::coordinateBounds(const QRectF& viewRect) const
{
    const auto quad = corners(viewRect);
    const LatLng points[] = {quad.topLeft, quad.topRight, quad.bottomLeft, quad.bottomRight};
    CoordinateBounds bounds{points[0], points[0]};
    for (const auto& point : points) {
        bounds.southwest.latitude = std::min(bounds.southwest.latitude, point.latitude);
        bounds.southwest.longitude = std::min(bounds.southwest.longitude, point.longitude);
        bounds.northeast.latitude = std::max(bounds.northeast.latitude, point.latitude);
        bounds.northeast.longitude = std::max(bounds.northeast.longitude, point.longitude);
    }
    if (bounds.northeast.longitude - bounds.southwest.longitude >= 360.0) {
        bounds.southwest.longitude = -180.0;
        bounds.northeast.longitude = 180.0;
    } else {
        const double shift = mercator::wrapLongitude(bounds.southwest.longitude) - bounds.southwest.longitude;
        bounds.southwest.longitude += shift;
        bounds.northeast.longitude += shift;
    }
    return bounds;
}

CameraOptions Transform::camera(std::span<const LatLng> coordinates, const EdgeInsets& insets, double bearing,
                                double /*pitch*/) const
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    // Points are rotated by -bearing, so the box is measured along the view's axes. Its middle is
    // rotated back to give the center.
    for (const auto& coordinate : coordinates) {
        if (!finite(coordinate))
            continue;
        const QPointF turned = detail::rotated(mercator::toUnit(coordinate), -bearing);
        minX = std::min(minX, turned.x());
        minY = std::min(minY, turned.y());
        maxX = std::max(maxX, turned.x());
        maxY = std::max(maxY, turned.y());
    }
    // Returns empty options when no finite coordinate is given.
    if (minX > maxX)
        return {};

    CameraOptions camera;
    camera.center = mercator::fromUnit(detail::rotated(QPointF((minX + maxX) / 2, (minY + maxY) / 2), bearing));
    camera.center->longitude = mercator::wrapLongitude(camera.center->longitude);
    camera.padding = insets;
    camera.bearing = normalizedBearing(bearing);
    camera.pitch = 0;
    const double roomX = m_size.width() - insets.left - insets.right;
    const double roomY = m_size.height() - insets.top - insets.bottom;
    // Without room inside the insets, no zoom is set. A scale of 4 (512 px of room over 128 world
    // pixels) gives zoom log2(4) = 2. A single point has no extent, so both scales are infinite
    // and the zoom is kMaxZoom.
    if (roomX > 0 && roomY > 0) {
        const double width = (maxX - minX) * mercator::kWorldSize;
        const double height = (maxY - minY) * mercator::kWorldSize;
        const double scale = std::min(width > 0 ? roomX / width : std::numeric_limits<double>::infinity(),
                                      height > 0 ? roomY / height : std::numeric_limits<double>::infinity());
        camera.zoom = std::isfinite(scale) ? std::clamp(std::log2(scale), kMinZoom, kMaxZoom) : kMaxZoom;
    }
    return camera;
}

} // namespace map
