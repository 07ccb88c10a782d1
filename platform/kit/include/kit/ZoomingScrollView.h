#pragma once

#include "kit/ScrollView.h"

#include <QPointer>
#include <QRectF>

class QNativeGestureEvent;

namespace kit {

// A scroll view whose content the user can also zoom between a minimum and a maximum scale.
//
// Zooming scales the delegate's zoom view (ScrollViewDelegate::viewForZooming): at zoom scale s
// its frame is its unzoomed size times s, with its origin at the content's origin, and the content
// size becomes that frame's size. The delegate may then move the zoom view (to centre it, say).
// The zoom scale stays within its limits.
//
// Input, besides the scroll view's: two fingers pinch to zoom around their middle and move the
// content with it; with Ctrl the wheel zooms around the pointer; trackpad zoom gestures zoom.
// Touches are taken also when there is nothing to scroll, as long as there is a zoom view.
class ZoomingScrollView : public ScrollView {
    Q_OBJECT
public:
    explicit ZoomingScrollView(QWidget* parent = nullptr);

    qreal minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(qreal scale);
    qreal maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(qreal scale);

    qreal zoomScale() const { return m_zoomScale; }
    // Zooms around the middle of the bounds.
    void setZoomScale(qreal scale);
    // Zooms keeping the content under `anchor` (a point of the scroll view) under it when the
    // offset allows. The scale is clamped to the limits; without a zoom view nothing happens.
    void zoom(qreal scale, const QPointF& anchor);

    // The zoom view's frame in content coordinates, exactly (the widget sits at it rounded to whole
    // points). Setting it at a zoom scale other than 1 makes its unzoomed size frame size ÷ scale.
    QRectF zoomViewFrame() const;
    void setZoomViewFrame(const QRectF& frame);
    QPointF zoomViewCenter() const { return zoomViewFrame().center(); }
    void setZoomViewCenter(const QPointF& center);

    bool isZooming() const { return m_pinching; }

protected:
    bool pointer(const PointerEvent& event) override;
    QSizeF contentViewExtent() const override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* zoomView() const;
    void pinch(const PointerEvent& event);
    void nativeGesture(QNativeGestureEvent* event);

    qreal m_zoomScale = 1;
    qreal m_minimumZoomScale = 1;
    qreal m_maximumZoomScale = 1;

    // The exact frame last given to the zoom view (kept while its widget still sits there).
    QPointer<QWidget> m_framedView;
    QRectF m_zoomViewFrame;

    // A pinch in progress (it lasts until the last finger lifts).
    bool m_pinching = false;
    qreal m_pinchStartDistance = 0;
    qreal m_pinchStartScale = 1;
    QPointF m_pinchLastMiddle;
};

} // namespace kit
