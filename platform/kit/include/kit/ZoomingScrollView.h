#pragma once

#include "kit/View.h"

#include <QPointer>
#include <QRectF>

class QNativeGestureEvent;
class QTouchEvent;

namespace kit {

class ScrollViewDelegate;

// A view that shows a larger content through its bounds and lets the user pan it and zoom it
// between a minimum and a maximum scale. Subviews go into contentView() and are placed by frame
// in content coordinates; the content offset is the content point at the view's top-left corner.
//
// Zooming scales the delegate's zoom view: at zoom scale s its frame is its unzoomed size times s,
// with its origin at the content's origin, and the content size becomes that frame's size. The
// delegate may then move the zoom view (to centre it, say).
//
// It never bounces: the offset always stays within the content, and the zoom scale within its
// limits. It takes no insets from the window's safe area: the content starts at the bounds' edge.
//
// Input: dragging with the mouse or one finger pans (only when the content is larger than the
// bounds, so a parent can take the drag otherwise); two fingers pinch to zoom around their middle;
// the wheel scrolls, with Ctrl it zooms around the pointer; trackpad zoom gestures zoom.
class ZoomingScrollView : public View {
    Q_OBJECT
public:
    explicit ZoomingScrollView(QWidget* parent = nullptr);

    // Not owned; must outlive the scroll view or be cleared first.
    ScrollViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate* delegate);

    // The parent of the scrolled subviews.
    QWidget* contentView() const { return m_content; }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);

    // Clamped to 0 ... content size − bounds size on each axis (0 when the content is smaller).
    QPointF contentOffset() const { return m_contentOffset; }
    void setContentOffset(const QPointF& offset);
    QPointF maximumContentOffset() const;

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* zoomView() const;
    bool canScroll() const;
    void updateContentGeometry();
    bool touchEvent(QTouchEvent* event);
    void nativeGesture(QNativeGestureEvent* event);

    QWidget* m_content;
    ScrollViewDelegate* m_delegate = nullptr;
    QSizeF m_contentSize;
    QPointF m_contentOffset;
    qreal m_zoomScale = 1;
    qreal m_minimumZoomScale = 1;
    qreal m_maximumZoomScale = 1;

    // The exact frame last given to the zoom view (kept while its widget still sits there).
    QPointer<QWidget> m_framedView;
    QRectF m_zoomViewFrame;

    // A drag (mouse or one finger) in progress.
    bool m_dragging = false;
    QPointF m_dragStart;
    QPointF m_dragStartOffset;

    // A pinch in progress.
    bool m_pinching = false;
    qreal m_pinchStartDistance = 0;
    qreal m_pinchStartScale = 1;
    QPointF m_pinchLastMiddle;
};

} // namespace kit
