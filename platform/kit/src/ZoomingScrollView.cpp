#include "kit/ZoomingScrollView.h"

#include "kit/ScrollViewDelegate.h"
#include "kit/ViewSupport.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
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
    const int left = qRound(exact.left());
    const int top = qRound(exact.top());
    return placed.topLeft() == QPoint(left, top) && placed.width() == qMax(0, qRound(exact.right()) - left)
        && placed.height() == qMax(0, qRound(exact.bottom()) - top);
}

} // namespace

ZoomingScrollView::ZoomingScrollView(QWidget* parent)
    : View(parent)
    , m_content(new QWidget(this))
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_content->setObjectName(QStringLiteral("contentView"));
    updateContentGeometry();
}

void ZoomingScrollView::setDelegate(ScrollViewDelegate* delegate)
{
    m_delegate = delegate;
}

QWidget* ZoomingScrollView::zoomView() const
{
    return m_delegate ? m_delegate->viewForZooming(const_cast<ZoomingScrollView*>(this)) : nullptr;
}

void ZoomingScrollView::setContentSize(const QSizeF& size)
{
    m_contentSize = QSizeF(std::max<qreal>(0, size.width()), std::max<qreal>(0, size.height()));
    setContentOffset(m_contentOffset);
}

QPointF ZoomingScrollView::maximumContentOffset() const
{
    return QPointF(std::max<qreal>(0, m_contentSize.width() - width()),
        std::max<qreal>(0, m_contentSize.height() - height()));
}

void ZoomingScrollView::setContentOffset(const QPointF& offset)
{
    const QPointF most = maximumContentOffset();
    const auto clampAxis = [](qreal value, qreal high) { return std::isfinite(value) ? std::clamp<qreal>(value, 0, high) : 0; };
    m_contentOffset = QPointF(clampAxis(offset.x(), most.x()), clampAxis(offset.y(), most.y()));
    updateContentGeometry();
}

bool ZoomingScrollView::canScroll() const
{
    const QPointF most = maximumContentOffset();
    return most.x() > 0 || most.y() > 0;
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
    const qreal low = std::min(m_minimumZoomScale, m_maximumZoomScale);
    const qreal clamped = std::clamp(scale, low, m_maximumZoomScale);
    if (clamped == m_zoomScale)
        return;

    const QRectF frame = zoomViewFrame();
    const qreal factor = clamped / m_zoomScale;
    // The anchor's point of the zoom view, measured from the view's origin at the new scale.
    const QPointF anchored = (m_contentOffset + anchor - frame.topLeft()) * factor;
    m_zoomScale = clamped;

    const QSizeF zoomed = frame.size() * factor;
    setZoomViewFrame(QRectF(QPointF(0, 0), zoomed));
    m_contentSize = zoomed;
    setContentOffset(anchored - anchor);
    if (m_delegate)
        m_delegate->scrollViewDidZoom(this);
}

QRectF ZoomingScrollView::zoomViewFrame() const
{
    QWidget* view = zoomView();
    if (!view)
        return {};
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

void ZoomingScrollView::updateContentGeometry()
{
    // The content view covers the content, the bounds and the zoom view, so nothing placed in it
    // is cut off before the scroll view's own edges.
    qreal w = std::max<qreal>(m_contentSize.width(), width());
    qreal h = std::max<qreal>(m_contentSize.height(), height());
    if (m_framedView) {
        w = std::max(w, m_zoomViewFrame.right());
        h = std::max(h, m_zoomViewFrame.bottom());
    }
    m_content->setGeometry(QRectF(-m_contentOffset, QSizeF(w, h)).toAlignedRect());
}

void ZoomingScrollView::resizeEvent(QResizeEvent* event)
{
    setContentOffset(m_contentOffset);
    View::resizeEvent(event);
}

void ZoomingScrollView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !canScroll()) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_dragStart = event->position();
    m_dragStartOffset = m_contentOffset;
    event->accept();
}

void ZoomingScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    setContentOffset(m_dragStartOffset - (event->position() - m_dragStart));
    event->accept();
}

void ZoomingScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    m_dragging = false;
    event->accept();
}

void ZoomingScrollView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        zoom(m_zoomScale * std::pow(kWheelZoomBase, event->angleDelta().y()), event->position());
        event->accept();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const QPointF step = pixels.isNull() ? QPointF(event->angleDelta()) / 120.0 * 40.0 : QPointF(pixels);
    const QPointF before = m_contentOffset;
    setContentOffset(m_contentOffset - step);
    // At an edge the wheel belongs to whoever holds this view.
    event->setAccepted(m_contentOffset != before);
}

bool ZoomingScrollView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return touchEvent(static_cast<QTouchEvent*>(event));
    case QEvent::NativeGesture:
        nativeGesture(static_cast<QNativeGestureEvent*>(event));
        return true;
    default:
        return View::event(event);
    }
}

bool ZoomingScrollView::touchEvent(QTouchEvent* event)
{
    QList<QPointF> down;
    for (const QEventPoint& point : event->points()) {
        if (point.state() != QEventPoint::Released)
            down.append(point.position());
    }
    const bool ended = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;

    if (ended || down.isEmpty()) {
        m_dragging = false;
        m_pinching = false;
    } else if (down.size() >= 2) {
        const QPointF middle = (down[0] + down[1]) / 2;
        const qreal distance = QLineF(down[0], down[1]).length();
        if (!m_pinching) {
            m_pinching = true;
            m_dragging = false;
            m_pinchStartDistance = distance;
            m_pinchStartScale = m_zoomScale;
            m_pinchLastMiddle = middle;
        } else {
            if (m_pinchStartDistance > 0)
                zoom(m_pinchStartScale * distance / m_pinchStartDistance, middle);
            setContentOffset(m_contentOffset - (middle - m_pinchLastMiddle));
            m_pinchLastMiddle = middle;
        }
    } else if (!m_pinching) {
        if (!m_dragging) {
            m_dragging = true;
            m_dragStart = down[0];
            m_dragStartOffset = m_contentOffset;
        } else {
            setContentOffset(m_dragStartOffset - (down[0] - m_dragStart));
        }
    }
    event->accept();
    return true;
}

void ZoomingScrollView::nativeGesture(QNativeGestureEvent* event)
{
    if (event->gestureType() == Qt::ZoomNativeGesture)
        zoom(m_zoomScale * (1 + event->value()), event->position());
    event->accept();
}

} // namespace kit
