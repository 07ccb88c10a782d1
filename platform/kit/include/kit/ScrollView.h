#pragma once

#include "kit/PointerTracker.h"
#include "kit/View.h"
#include "kit/WatchedPress.h"

#include <QMarginsF>
#include <QPointer>
#include <QRectF>

#include <chrono>
#include <functional>

class QPointerEvent;
class QPointingDevice;
class QTimer;
class QVariantAnimation;

namespace kit {

class ScrollViewDelegate;

// A view that shows a larger content through its bounds and lets the user move it. Subviews go
// into contentView() and are placed by frame in content coordinates; the content offset is the
// content point at the view's top-left corner.
//
// - The offset stays within −inset ... content size + inset − bounds size on each axis (the
//   leading limit when the content is smaller): the view never bounces. The content inset is
//   room around the content; the window's safe area is never added to it.
// - Dragging with the mouse or one finger moves the content once the pointer has passed the slop
//   (the content point under it then stays under it), only when there is something to scroll, so a
//   parent can take the drag otherwise. Lifting it after a flick lets the content glide to a stop;
//   with paging it settles on the nearest page (one page on from where the drag began after a
//   flick), a page being the bounds' size. A new touch stops a glide where it is. A press that a
//   subview takes (a control, a view with a tap recognizer) stays with that subview until it moves
//   past the slop along an axis the view can scroll: then the subview's tracking is cancelled
//   (a touch cancel, or the loss of the mouse grab) and the press becomes this view's drag. A
//   scroll view inside this one that tracks the press keeps it while it drags it or when it could
//   scroll along the move itself (one that took the touch only to zoom lets it go); a press with
//   a second finger stays with whoever took it.
// - The wheel scrolls; at an edge it is left to the parent.
// - Scroll indicators (thin bars along the right and bottom edges) show while the content moves
//   and a short while after; each can be switched off.
// - Subclasses that place only what is visible (lists, grids) do it in layoutVisibleContent(),
//   called after every change of the offset, the content size, the inset or the bounds.
//
// Main thread only.
class ScrollView : public View {
    Q_OBJECT
public:
    // How long an animated scroll takes, and how long the indicators stay after the content stopped.
    static constexpr std::chrono::milliseconds scrollAnimationDuration{300};
    static constexpr std::chrono::milliseconds indicatorLinger{500};

    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    // Not owned; must outlive the scroll view or be cleared first.
    ScrollViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }

    // The parent of the scrolled subviews.
    QWidget* contentView() const { return m_content; }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);

    QMarginsF contentInset() const { return m_contentInset; }
    void setContentInset(const QMarginsF& inset);

    // Clamped to minimumContentOffset() ... maximumContentOffset(); not a number counts as the
    // leading limit. A new offset stops a running glide or animation; with `animated` it moves
    // there over scrollAnimationDuration.
    QPointF contentOffset() const { return m_contentOffset; }
    void setContentOffset(const QPointF& offset);
    void setContentOffset(const QPointF& offset, bool animated);
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

    // The part of the content (content coordinates) that the bounds show now.
    QRectF visibleRect() const { return QRectF(m_contentOffset, QSizeF(size())); }

    // Scrolls as little as needed to show `rect` (content coordinates) inside the bounds less the
    // inset; its top-left corner wins when it does not fit.
    void scrollRectToVisible(const QRectF& rect, bool animated);

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }

    // The glide's rate (Deceleration::normalRate by default).
    qreal decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(qreal rate);

    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows);
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows);

    // The user's pointer is down on the view / has moved the content in this sequence; the content
    // glides (or settles onto a page) after a drag; an animated scroll runs.
    bool isTracking() const { return m_pointer.isTracking(); }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_motion == Motion::decelerating; }
    bool isScrollAnimating() const { return m_motion == Motion::animating; }

    // How far the pointer moves before it drags, and what makes a double tap.
    const PointerRules& pointerRules() const { return m_pointer.rules(); }
    void setPointerRules(const PointerRules& rules) { m_pointer.setRules(rules); }

protected:
    // Place what is visible (visibleRect()) here; the default does nothing.
    virtual void layoutVisibleContent() {}

    // The pointer tracker's reports. The default pans: it takes a sequence when there is something
    // to scroll. A subclass may take more (pinch) and pass what it does not handle on.
    virtual bool pointer(const PointerEvent& event);

    // Content the content view must also cover (beyond the content size), in content coordinates.
    virtual QSizeF contentViewExtent() const { return {}; }

    // Sets the content size and offset together (the offset clamped to the new size) and reports
    // the change once; stops nothing.
    void setContentGeometry(const QSizeF& size, const QPointF& offset);
    // Places the content view again (after contentViewExtent() changed).
    void updateContentGeometry();
    // Stops a glide or an animated scroll where it is.
    void stopScrolling();

    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press that went to a subview, watched until it turns into a drag of this view.
    struct HandOver : WatchedPress {
        bool taken = false;
        bool multiTouch = false; // a second finger went down: a pinch, not a drag
        QPointer<QWidget> target;
        QPointF lastGlobal;
    };

    enum class Motion { none, decelerating, animating };

    bool canScroll() const;
    void applyOffset(const QPointF& offset);
    QPointF clamped(const QPointF& offset) const;
    void endDrag(const PointerEvent& event);
    QPointF pageOffset(const QPointF& velocity) const;
    void startDeceleration(const QPointF& velocity);
    void animateTo(const QPointF& target, Motion motion);
    void runMotion(Motion motion, std::chrono::milliseconds duration, std::function<void(qreal progress)> step);
    void finishMotion();
    void showIndicators();
    void updateIndicators();
    bool watchSubviewPress(QWidget* target, QEvent* event);
    bool passesSlopToScroll(const QPointF& delta) const;
    void takeOverPress(QEvent* event);
    void forwardTakenPress(QEvent* event);

    QWidget* m_content;
    ScrollViewDelegate* m_delegate = nullptr;
    PointerTracker m_pointer;
    QSizeF m_contentSize;
    QPointF m_contentOffset;
    QMarginsF m_contentInset;
    bool m_pagingEnabled = false;
    qreal m_decelerationRate;

    bool m_dragging = false;
    QPointF m_dragStartOffset;

    Motion m_motion = Motion::none;
    QPointer<QVariantAnimation> m_animation;

    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    View* m_horizontalIndicator;
    View* m_verticalIndicator;
    QTimer* m_indicatorTimer;
    HandOver m_handOver;
    bool m_cancellingSubviews = false;
};

} // namespace kit
