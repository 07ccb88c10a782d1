// The map view's input: pointer gestures, the wheel and taps.
#include "map/MapView.h"

#include "AnnotationPainter.h"
#include "Ornaments.h"

#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace map {

namespace {

// Zoom levels per wheel notch (120 eighths of a degree).
constexpr double kWheelZoomPerNotch = 0.5;

// Moves the camera of `transform` so that `coordinate` shows at `point`.
void keepAt(Transform& transform, const LatLng& coordinate, QPointF point)
{
    // The current view point of `coordinate` is compared with the wanted `point`, and the centre
    // is set to the coordinate lying at the centre plus that offset, which slides the whole view
    // by the offset. For example, with now at (120, 80) and point at (100, 80), the new centre is
    // the coordinate 20 points right of the old centre, so the map moves 20 points left.
    const QPointF now = transform.viewPoint(coordinate);
    transform.setCamera({.center = transform.coordinate(transform.centerPoint() + (now - point))});
}

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

double angleDegrees(QPointF v)
{
    return std::atan2(v.y(), v.x()) * 180.0 / std::numbers::pi;
}

} // namespace

bool MapView::event(QEvent* event)
{
    // The pointer handler sees every event first; an event it consumes never reaches the wheel
    // code or the base class.
    if (m_pointer.handle(event)) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // The angle delta is in eighths of a degree, 120 per notch, so one notch up gives 1 notch
        // and +0.5 zoom, and a high-resolution wheel sending 30 gives +0.125. A purely horizontal
        // scroll gives 0 and moves nothing, but it is still accepted.
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches != 0)
            zoomAbout(wheel->position(), m_transform.zoom() + notches * kWheelZoomPerNotch);
        event->accept();
        return true;
    }
    return kit::View::event(event);
}

void MapView::zoomAbout(QPointF point, double zoom)
{
    // The zoom is applied to a copy, and the anchor is read before it changes, so the coordinate
    // under `point` stays under it and the view's transform changes only once, through
    // applyCamera.
    Transform next = m_transform;
    const LatLng anchor = next.coordinate(point);
    next.setCamera({.zoom = zoom});
    keepAt(next, anchor, point);
    applyCamera(next);
}

bool MapView::pointer(const kit::PointerEvent& event)
{
    // A mouse always counts as one pointer, and a touch counts as its number of points.
    const qsizetype count = event.isTouch ? event.points.size() : 1;
    // This stores the baseline that the next move is measured against. The pair is only replaced
    // when at least two points exist, so with one point the old pair stays.
    const auto remember = [&] {
        m_pointerCount = count;
        m_lastPosition = event.position;
        if (event.points.size() >= 2) {
            m_lastPair[0] = event.points[0].position;
            m_lastPair[1] = event.points[1].position;
        }
    };
    switch (event.phase) {
    case kit::PointerPhase::began:
        remember();
        return true;
    case kit::PointerPhase::moved: {
        // Resetting without moving keeps the camera from jumping when the next move would
        // otherwise compare spans or midpoints of different finger sets.
        if (count != m_pointerCount) {
            // A finger went down or up: start the gesture afresh from here.
            remember();
            return true;
        }
        Transform next = m_transform;
        if (count >= 2 && event.points.size() >= 2) {
            const QPointF a = event.points[0].position;
            const QPointF b = event.points[1].position;
            const QPointF lastCentre = (m_lastPair[0] + m_lastPair[1]) / 2;
            const QPointF centre = (a + b) / 2;
            // The anchor is the coordinate under the previous midpoint, read before zoom or
            // bearing change, so the map stays pinned under the fingers.
            const LatLng anchor = next.coordinate(lastCentre);
            const double lastSpan = length(m_lastPair[1] - m_lastPair[0]);
            const double span = length(b - a);
            // Zoom grows by log2 of the span ratio, so a span going from 100 to 200 points adds 1
            // and a span going from 100 to 50 subtracts 1. Spans of a point or less are skipped to
            // keep the ratio away from zero and infinity.
            if (lastSpan > 1 && span > 1)
                next.setCamera({.zoom = next.zoom() + std::log2(span / lastSpan)});
            // The bearing falls by the change in the angle of the line from the first finger to
            // the second.
            if (m_rotationEnabled)
                next.setCamera({.bearing = next.bearing() - (angleDegrees(b - a) - angleDegrees(m_lastPair[1] - m_lastPair[0]))});
            // Putting the anchor at the new midpoint makes a two-finger gesture pan as well as
            // zoom and turn.
            keepAt(next, anchor, centre);
        } else if (event.pastSlop) {
            // Until the pointer passes the slop, nothing moves and the baseline stays at its last
            // remembered position, so the first pan covers the whole distance travelled since
            // then.
            keepAt(next, next.coordinate(m_lastPosition), event.position);
        } else {
            return true;
        }
        // The baseline advances only after a move is applied, so each move adds just its own
        // delta.
        remember();
        applyCamera(next);
        return true;
    }
    case kit::PointerPhase::ended:
        // A double tap's first release still arrives with a tap count of 1 and runs handleTap.
        // Other counts only end the gesture.
        if (event.tapCount == 1)
            handleTap(event.position);
        else if (event.tapCount == 2)
            zoomAbout(event.position, m_transform.zoom() + 1);
        m_pointerCount = 0;
        return true;
    case kit::PointerPhase::cancelled:
        m_pointerCount = 0;
        return true;
    }
    return true;
}

void MapView::handleTap(QPointF point)
{
    // A tap on the visible attribution button only toggles the panel. It never reaches annotations
    // or the taps stream.
    if (const OrnamentOptions ornaments = shownOrnaments();
        ornaments.attributionButton.visible && detail::attributionButtonRect(m_transform.size(), ornaments).contains(point)) {
        m_showingAttributions = !m_showingAttributions;
        syncAttributionPanel();
        update();
        return;
    }
    // Topmost first: the managers drawn last, each one's last annotations.
    std::vector<const PointAnnotationManager*> order;
    for (const auto& group : managersByGroup())
        order.insert(order.end(), group.begin(), group.end());
    // Managers are walked from the last one collected to the first. The first tap handler
    // returning true ends the search; handlers returning false let the tap fall through to lower
    // annotations and finally to the map.
    for (auto manager = order.rbegin(); manager != order.rend(); ++manager) {
        // The shared snapshot keeps this list alive and unchanged even if a handler calls
        // setAnnotations meanwhile.
        const auto list = (*manager)->snapshot();
        for (const std::size_t index : m_annotationPainter->hits(m_transform, *list, point)) {
            const auto& annotation = list->annotations[index];
            if (annotation.tapHandler && annotation.tapHandler(annotation))
                return;
        }
    }
    // The tap is reported as a coordinate only when nothing above claimed it.
    m_taps.onNext(m_transform.coordinate(point));
}

} // namespace map
