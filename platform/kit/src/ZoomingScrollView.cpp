/*
 * Scales the widget named by the delegate: zoom() resizes its frame by new scale over old and
 * shifts the content offset so the point under an anchor stays put. The exact fractional frame is
 * kept and reused while the widget still sits where it was placed, so repeated zooms don't pile up
 * rounding. Pinches, Ctrl+wheel and native zoom gestures all end in zoom(), and a pinch owns the
 * pointer from its start until its end.
 */
#include "kit/ZoomingScrollView.h"

#include "kit/ScrollViewDelegate.h"
#include "kit/ViewSupport.h"

#include <QLineF>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Ctrl+wheel: one notch (120 units) zooms by about 20 %.
constexpr qreal kWheelZoomBase = 1.0015;

// True while the widget still sits where kit::setFrame() put it for `exact` (edges rounded).
bool sitsAt(const QRect& placed, const QRectF& exact)
{
    // Only the edges are rounded, so the width is the rounded right minus the rounded left: 10.4
    // to 20.6 sits at 10 with width 11.
    const int left = qRound(exact.left());
    const int top = qRound(exact.top());
    return placed.topLeft() == QPoint(left, top) && placed.width() == qMax(0, qRound(exact.right()) - left)
        && placed.height() == qMax(0, qRound(exact.bottom()) - top);
}

} // namespace

ZoomingScrollView::ZoomingScrollView(QWidget* parent)
    : ScrollView(parent)
{
}

QWidget* ZoomingScrollView::zoomView() const
{
    // Null without a delegate or when the delegate names no view, and zooming and framing then do
    // nothing.
    ScrollViewDelegate* asked = delegate();
    return asked ? asked->viewForZooming(const_cast<ZoomingScrollView*>(this)) : nullptr;
}

void ZoomingScrollView::setMinimumZoomScale(qreal scale)
{
    if (std::isfinite(scale) && scale > 0)
        m_minimumZoomScale = scale;
}

void ZoomingScrollView::setMaximumZoomScale(qreal scale)
{
    if (std::isfinite(scale) && scale > 0)
        m_maximumZoomScale = scale;
}

void ZoomingScrollView::setZoomScale(qreal scale)
{
    zoom(scale, QRectF(rect()).center());
}

void ZoomingScrollView::zoom(qreal scale, const QPointF& anchor)
{
    QWidget* view = zoomView();
    if (!view || !std::isfinite(scale))
        return;
    // Taking the lower limit keeps std::clamp's range valid when the minimum exceeds the maximum,
    // so every scale then lands on the maximum: with min 3 and max 2, the result is 2.
    const qreal low = std::min(m_minimumZoomScale, m_maximumZoomScale);
    const qreal clamped = std::clamp(scale, low, m_maximumZoomScale);
    if (clamped == m_zoomScale)
        return;

    const QRectF frame = zoomViewFrame();
    const qreal factor = clamped / m_zoomScale;
    // The anchor's point of the zoom view, measured from the view's origin at the new scale.
    const QPointF anchored = (contentOffset() + anchor - frame.topLeft()) * factor;
    m_zoomScale = clamped;

    // The frame moves back to the origin, which drops any offset from setZoomViewCenter. From
    // scale 1 to 2, with offset 0, frame at 0 and anchor (100,50), the point lands at (200,100)
    // and the offset becomes (100,50).
    const QSizeF zoomed = frame.size() * factor;
    setZoomViewFrame(QRectF(QPointF(0, 0), zoomed));
    setContentGeometry(zoomed, anchored - anchor);
    if (ScrollViewDelegate* told = delegate())
        told->scrollViewDidZoom(this);
}

QRectF ZoomingScrollView::zoomViewFrame() const
{
    QWidget* view = zoomView();
    if (!view)
        return {};
    // The stored frame counts only while it belongs to the current view and the widget hasn't been
    // moved or resized since; otherwise the widget's integer geometry is used.
    if (m_framedView == view && sitsAt(view->geometry(), m_zoomViewFrame))
        return m_zoomViewFrame;
    return QRectF(view->geometry());
}

void ZoomingScrollView::setZoomViewFrame(const QRectF& frame)
{
    QWidget* view = zoomView();
    if (!view)
        return;
    m_framedView = view;
    m_zoomViewFrame = frame;
    kit::setFrame(view, frame);
    updateContentGeometry();
}

void ZoomingScrollView::setZoomViewCenter(const QPointF& center)
{
    QRectF frame = zoomViewFrame();
    frame.moveCenter(center);
    setZoomViewFrame(frame);
}

QSizeF ZoomingScrollView::contentViewExtent() const
{
    // Measured from the content origin, so a frame offset from (0,0) adds that offset to the
    // extent; empty until a view has been framed.
    if (!m_framedView)
        return {};
    return QSizeF(m_zoomViewFrame.right(), m_zoomViewFrame.bottom());
}

bool ZoomingScrollView::pointer(const PointerEvent& event)
{
    switch (event.phase) {
    case PointerPhase::began: {
        m_pinching = false;
        const bool pans = ScrollView::pointer(event);
        // A touch is kept even when the base class won't pan, as long as there is a view to zoom,
        // so a second finger can still pinch.
        const bool taken = pans || (event.isTouch && zoomView());
        if (taken && event.points.size() >= 2)
            pinch(event);
        return taken;
    }
    case PointerPhase::moved:
        if (m_pinching || event.points.size() >= 2) {
            pinch(event);
            return true;
        }
        return ScrollView::pointer(event);
    case PointerPhase::ended:
    case PointerPhase::cancelled:
        // The base class already got a cancel when the pinch began, so the pinch's end is
        // swallowed here.
        if (m_pinching) {
            m_pinching = false;
            return true;
        }
        return ScrollView::pointer(event);
    }
    return true;
}

void ZoomingScrollView::pinch(const PointerEvent& event)
{
    if (event.points.size() < 2)
        return; // one finger left after a pinch moves nothing until the last one lifts
    const QPointF first = event.points[0].position;
    const QPointF second = event.points[1].position;
    const QPointF middle = (first + second) / 2;
    const qreal distance = QLineF(first, second).length();
    if (!m_pinching) {
        // A drag under way ends here, without a glide.
        PointerEvent stop = event;
        stop.phase = PointerPhase::cancelled;
        ScrollView::pointer(stop);
        m_pinching = true;
        // Later events scale against these start values rather than frame to frame, so rounding
        // doesn't compound.
        m_pinchStartDistance = distance;
        m_pinchStartScale = m_zoomScale;
        m_pinchLastMiddle = middle;
        return;
    }
    // A zero start distance skips zooming but still pans. Started 100 apart at scale 1 and now 150
    // apart, the scale becomes 1.5 around the midpoint.
    if (m_pinchStartDistance > 0)
        zoom(m_pinchStartScale * distance / m_pinchStartDistance, middle);
    setContentOffset(contentOffset() - (middle - m_pinchLastMiddle));
    m_pinchLastMiddle = middle;
}

void ZoomingScrollView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A notch down (-120) multiplies by about 0.835; the event is taken even when no view can
        // zoom.
        zoom(m_zoomScale * std::pow(kWheelZoomBase, event->angleDelta().y()), event->position());
        event->accept();
        return;
    }
    ScrollView::wheelEvent(event);
}

bool ZoomingScrollView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        nativeGesture(static_cast<QNativeGestureEvent*>(event));
        return true;
    }
    return ScrollView::event(event);
}

void ZoomingScrollView::nativeGesture(QNativeGestureEvent* event)
{
    if (event->gestureType() == Qt::ZoomNativeGesture)
        zoom(m_zoomScale * (1 + event->value()), event->position());
    event->accept();
}

} // namespace kit
