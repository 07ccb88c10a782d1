/*
 * Scrolls a content widget inside the view by placing it at minus the content offset, which
 * applyOffset keeps clamped between an inset-adjusted minimum and maximum. Every offset change
 * goes through applyOffset, which moves the content, refreshes the indicators, runs
 * layoutVisibleContent and tells the delegate. Pointer events reach pointer() through m_pointer
 * and drive a drag; a release then starts a deceleration glide or a page-snapping animation, both
 * run by runMotion on one value animation that stopScrolling cancels. An application-wide event
 * filter watches presses on widgets inside the content and takes them over once they move far
 * enough to scroll this view.
 */
#include "kit/ScrollView.h"

#include "kit/Deceleration.h"
#include "kit/ScrollViewDelegate.h"
#include "ValueAnimation.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

using std::chrono::milliseconds;

// A release faster than this (points per second) flicks to the next page.
constexpr qreal kPageFlickSpeed = 250;

// Scroll indicators: thickness, distance from the edges, shortest length (points).
constexpr qreal kIndicatorThickness = 3;
constexpr qreal kIndicatorInset = 2;
constexpr qreal kIndicatorMinimumLength = 36;

// A NaN or infinite value falls back to the low end, and a high below low is raised to low, so
// content shorter than the view pins to the minimum.
qreal clampAxis(qreal value, qreal low, qreal high)
{
    return std::isfinite(value) ? std::clamp(value, low, std::max(low, high)) : low;
}

// Keeps NaN and infinities out of the stored size and inset.
qreal finiteOrZero(qreal value)
{
    return std::isfinite(value) ? value : 0;
}

// The indicator's length and position along a track of `track` points, for a view `visible`
// points long showing content `total` points long at `fraction` (0 ... 1) of its way.
std::pair<qreal, qreal> indicatorSpan(qreal track, qreal visible, qreal total, qreal fraction)
{
    // On a track shorter than the minimum length the indicator fills the track.
    const qreal shortest = std::min(kIndicatorMinimumLength, track);
    // Length follows the visible share: a 300-point view over 1200 points of content on a
    // 296-point track gives 74; with no content the indicator fills the whole track.
    const qreal length = total > 0 ? std::clamp(track * visible / total, shortest, track) : track;
    // The position runs from the inset at fraction 0 to the far end at 1: length 74 at fraction
    // 0.5 sits at 2 + 111 = 113.
    return {length, kIndicatorInset + (track - length) * std::clamp<qreal>(fraction, 0, 1)};
}

} // namespace

// m_pointer passes the pointer events it tracks to the virtual pointer(), so a subclass that
// overrides it sees them first.
ScrollView::ScrollView(QWidget* parent)
    : View(parent)
    , m_content(new QWidget(this))
    , m_pointer([this](const PointerEvent& event) { return pointer(event); })
    , m_decelerationRate(Deceleration::normalRate)
    , m_horizontalIndicator(new View(this))
    , m_verticalIndicator(new View(this))
    , m_indicatorTimer(new QTimer(this))
{
    // Lets the view receive touch events as well as mouse events.
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_content->setObjectName(QStringLiteral("contentView"));
    m_horizontalIndicator->setObjectName(QStringLiteral("horizontalScrollIndicator"));
    m_verticalIndicator->setObjectName(QStringLiteral("verticalScrollIndicator"));
    // Both indicators ignore the mouse and start hidden until updateIndicators shows them.
    for (View* indicator : {m_horizontalIndicator, m_verticalIndicator}) {
        indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
        indicator->setBackgroundColor(QColor(128, 128, 128, 180));
        indicator->setCornerRadius(kIndicatorThickness / 2);
        indicator->hide();
    }
    m_indicatorTimer->setSingleShot(true);
    m_indicatorTimer->setInterval(indicatorLinger);
    // When the linger ends during a drag or motion, the timer rearms; otherwise updateIndicators
    // finds it inactive and hides the indicators.
    connect(m_indicatorTimer, &QTimer::timeout, this, [this] {
        if (m_dragging || m_motion != Motion::none)
            m_indicatorTimer->start();
        else
            updateIndicators();
    });
    // Sizes the content widget before any content size is set.
    updateContentGeometry();
    // Presses that subviews take are watched so that a drag can become this view's.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ScrollView::~ScrollView()
{
    // The filter is application-wide, so it is removed before this object goes away.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_delegate = nullptr;
    // Stops any running animation and defers its deletion, so it cannot call back into this view.
    stopScrolling();
}

void ScrollView::setContentSize(const QSizeF& size)
{
    // Keeps the current offset, which is then clamped against the new size.
    setContentGeometry(size, m_contentOffset);
}

void ScrollView::setContentInset(const QMarginsF& inset)
{
    // Non-finite inset edges become 0; the offset is clamped again because the allowed range moves
    // with the inset.
    m_contentInset = QMarginsF(finiteOrZero(inset.left()), finiteOrZero(inset.top()), finiteOrZero(inset.right()),
        finiteOrZero(inset.bottom()));
    applyOffset(m_contentOffset);
}

void ScrollView::setContentGeometry(const QSizeF& size, const QPointF& offset)
{
    // Negative or non-finite sizes become 0.
    m_contentSize = QSizeF(std::max<qreal>(0, finiteOrZero(size.width())), std::max<qreal>(0, finiteOrZero(size.height())));
    applyOffset(offset);
}

QPointF ScrollView::minimumContentOffset() const
{
    // The top and left insets let the content sit that far in from the edge: an inset of 20 allows
    // an offset of -20.
    return QPointF(-m_contentInset.left(), -m_contentInset.top());
}

QPointF ScrollView::maximumContentOffset() const
{
    const QPointF low = minimumContentOffset();
    // The far end leaves the right or bottom inset visible after the content and is never below
    // the minimum: content 1000 high with a bottom inset of 10 in a 400-high view gives 610.
    return QPointF(std::max(low.x(), m_contentSize.width() + m_contentInset.right() - width()),
        std::max(low.y(), m_contentSize.height() + m_contentInset.bottom() - height()));
}

QPointF ScrollView::clamped(const QPointF& offset) const
{
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    return QPointF(clampAxis(offset.x(), low.x(), high.x()), clampAxis(offset.y(), low.y(), high.y()));
}

bool ScrollView::canScroll() const
{
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    // True when either axis has any range to scroll.
    return high.x() > low.x() || high.y() > low.y();
}

void ScrollView::setContentOffset(const QPointF& offset)
{
    // A direct offset cancels any glide or animation, without the delegate call that a finished
    // motion makes.
    stopScrolling();
    applyOffset(offset);
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    // The target is clamped first, so the animation never runs past an edge.
    if (animated)
        animateTo(clamped(offset), Motion::animating);
    else
        setContentOffset(offset);
}

void ScrollView::applyOffset(const QPointF& offset)
{
    // The delegate hears of a scroll only when the clamped offset differs from the current one;
    // the refresh steps run even when nothing moved.
    const QPointF next = clamped(offset);
    const bool moved = next != m_contentOffset;
    m_contentOffset = next;
    updateContentGeometry();
    updateIndicators();
    // Runs after the content has moved, so a subclass that lays out here sees the new offset.
    layoutVisibleContent();
    if (moved && m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

void ScrollView::updateContentGeometry()
{
    // The content view covers the content, the visible area and whatever a subclass asks for, so
    // nothing placed in it is cut off before the scroll view's own edges.
    const QSizeF extent = contentViewExtent();
    // The widget is at least as big as the content, reaches the far edge of the visible area and
    // covers the subclass's extent: at offset 100 in a 400-wide view with 300 points of content
    // and a smaller extent, it is 500 wide.
    const qreal w = std::max({m_contentSize.width(), m_contentOffset.x() + width(), extent.width()});
    const qreal h = std::max({m_contentSize.height(), m_contentOffset.y() + height(), extent.height()});
    // Widget geometry is in whole pixels, so the rect is aligned outward.
    m_content->setGeometry(QRectF(-m_contentOffset, QSizeF(w, h)).toAlignedRect());
}

void ScrollView::scrollRectToVisible(const QRectF& asked, bool animated)
{
    const QRectF rect = asked.normalized();
    // A NaN or infinite edge leaves the offset alone.
    if (!std::isfinite(rect.left()) || !std::isfinite(rect.top()) || !std::isfinite(rect.right())
        || !std::isfinite(rect.bottom()))
        return;
    // Per axis: a rect that starts before the visible area, or is longer than it, aligns its start
    // with the area's start; one that ends beyond it aligns its end with the area's end; otherwise
    // the offset stays. At offset 0, no inset, a 400-high view and rows 500...550, the new offset
    // is 550 - 400 = 150.
    auto axis = [](qreal offset, qreal start, qreal end, qreal insetBefore, qreal visible) {
        const qreal first = offset + insetBefore;
        if (start < first || end - start > visible)
            return start - insetBefore;
        if (end > first + visible)
            return end - visible - insetBefore;
        return offset;
    };
    const QPointF target(axis(m_contentOffset.x(), rect.left(), rect.right(), m_contentInset.left(),
                             width() - m_contentInset.left() - m_contentInset.right()),
        axis(m_contentOffset.y(), rect.top(), rect.bottom(), m_contentInset.top(),
            height() - m_contentInset.top() - m_contentInset.bottom()));
    // setContentOffset clamps, so a target past an edge stops at it.
    setContentOffset(target, animated);
}

void ScrollView::setDecelerationRate(qreal rate)
{
    // Only rates strictly between 0 and 1 are kept; any other value is ignored.
    if (rate > 0 && rate < 1)
        m_decelerationRate = rate;
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows)
{
    m_showsHorizontalIndicator = shows;
    updateIndicators();
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    m_showsVerticalIndicator = shows;
    updateIndicators();
}

bool ScrollView::pointer(const PointerEvent& event)
{
    switch (event.phase) {
    case PointerPhase::began:
        // With nothing to scroll the press is not claimed.
        if (!canScroll())
            return false;
        stopScrolling(); // a touch stops a glide where it is
        // A press is not yet a drag; the first move past the slop decides.
        m_dragging = false;
        return true;
    case PointerPhase::moved:
        if (!m_dragging) {
            if (!event.pastSlop)
                return true;
            m_dragging = true;
            // The offset where the drag began limits a paging flick to one page from here.
            m_dragStartOffset = m_contentOffset;
            if (m_delegate)
                m_delegate->scrollViewWillBeginDragging(this);
            // From here the content point under the pointer stays under it.
            applyOffset(m_contentOffset - (event.position - event.startPosition));
        } else {
            // Later moves apply only the step since the previous event.
            applyOffset(m_contentOffset - (event.position - event.previousPosition));
        }
        // Each drag move shows the indicators and restarts their linger.
        showIndicators();
        return true;
    case PointerPhase::ended:
    case PointerPhase::cancelled:
        // A press that never passed the slop ends without a glide or any delegate call.
        if (m_dragging)
            endDrag(event);
        return true;
    }
    return true;
}

void ScrollView::endDrag(const PointerEvent& event)
{
    m_dragging = false;
    // A cancelled sequence ends without momentum.
    QPointF velocity = event.phase == PointerPhase::ended ? event.velocity : QPointF();
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    // An axis without scroll range gets no velocity, so it neither glides nor flicks to a page.
    if (high.x() <= low.x())
        velocity.setX(0);
    if (high.y() <= low.y())
        velocity.setY(0);

    if (m_pagingEnabled) {
        const QPointF target = pageOffset(velocity);
        // The delegate learns whether the view will still move after the pointer lifts.
        const bool settles = target != m_contentOffset;
        if (m_delegate)
            m_delegate->scrollViewDidEndDragging(this, settles);
        if (settles)
            animateTo(target, Motion::decelerating);
        return;
    }
    // The content moves against the pointer.
    const Deceleration glide(-velocity, m_decelerationRate);
    // Only a glide with a positive duration is started; otherwise the drag ends where it is.
    const bool glides = glide.duration() > milliseconds(0);
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(this, glides);
    if (glides)
        startDeceleration(-velocity);
}

QPointF ScrollView::pageOffset(const QPointF& velocity) const
{
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    // A page is one view length. A slow release rounds to the nearest page, and a fast one goes
    // one page in the flick's direction; the result stays within one page of the drag's start and
    // within the offset range. View 300, offset 420, speed -400: here is 1.4, the target floor + 1
    // = 2, the start page 1, so the offset is 600 if the range allows.
    auto axis = [](qreal offset, qreal start, qreal page, qreal speed, qreal lo, qreal hi) {
        // Without a page size or a range the axis stays where it is.
        if (page <= 0 || hi <= lo)
            return offset;
        const qreal here = offset / page;
        qreal target = std::round(here);
        if (speed < -kPageFlickSpeed) // the pointer moves back: the content forward
            target = std::floor(here) + 1;
        else if (speed > kPageFlickSpeed)
            target = std::ceil(here) - 1;
        const qreal from = std::round(start / page); // one page per flick
        return std::clamp(std::clamp(target, from - 1, from + 1) * page, lo, hi);
    };
    return QPointF(axis(m_contentOffset.x(), m_dragStartOffset.x(), width(), velocity.x(), low.x(), high.x()),
        axis(m_contentOffset.y(), m_dragStartOffset.y(), height(), velocity.y(), low.y(), high.y()));
}

void ScrollView::startDeceleration(const QPointF& velocity)
{
    const QPointF start = m_contentOffset;
    const Deceleration glide(velocity, m_decelerationRate);
    const milliseconds duration = glide.duration();
    runMotion(Motion::decelerating, duration, [this, start, glide, duration, velocity](qreal progress) {
        // Linear progress is turned into elapsed time: at 0.5 of an 800 ms glide, the step applies
        // the distance after 400 ms.
        const QPointF wanted = start + glide.distance(milliseconds(std::llround(progress * double(duration.count()))));
        applyOffset(wanted);
        showIndicators();
        // An axis that ran into its edge stops there; with both stopped the glide is over.
        const bool xDone = velocity.x() == 0 || m_contentOffset.x() != wanted.x();
        const bool yDone = velocity.y() == 0 || m_contentOffset.y() != wanted.y();
        // An early stop ends the motion with its delegate call here; at progress 1 the animation's
        // own finish does it.
        if (xDone && yDone && progress < 1)
            finishMotion();
    });
}

void ScrollView::animateTo(const QPointF& target, Motion motion)
{
    const QPointF from = m_contentOffset;
    // Already at the target: any motion stops and the delegate hears no end.
    if (target == from) {
        stopScrolling();
        return;
    }
    // A decelerating motion eases out; a programmatic scroll eases in and out.
    const QEasingCurve curve(motion == Motion::decelerating ? QEasingCurve::OutCubic : QEasingCurve::InOutCubic);
    runMotion(motion, scrollAnimationDuration, [this, from, target, curve](qreal progress) {
        applyOffset(from + (target - from) * curve.valueForProgress(progress));
        showIndicators();
    });
}

void ScrollView::runMotion(Motion motion, milliseconds duration, std::function<void(qreal)> step)
{
    // Only one motion runs at a time; starting one cancels the previous without its end call.
    stopScrolling();
    m_motion = motion;
    // The value runs linearly from 0 to 1 and the step shapes it. The duration is held between 1
    // and 60 000 ms so it is never zero and fits an int, and the last callback reports the end
    // through finishMotion.
    m_animation = startValueAnimation(
        this, {0.0, 1.0, int(std::clamp<qint64>(duration.count(), 1, 60'000)), QEasingCurve::Linear, {}}, this,
        [step = std::move(step)](const QVariant& value) { step(value.toReal()); },
        [this](QVariantAnimation*) { finishMotion(); });
}

void ScrollView::finishMotion()
{
    // The kind is read before stopScrolling resets it to none.
    const Motion ended = m_motion;
    stopScrolling();
    if (!m_delegate)
        return;
    if (ended == Motion::decelerating)
        m_delegate->scrollViewDidEndDecelerating(this);
    else if (ended == Motion::animating)
        m_delegate->scrollViewDidEndScrollingAnimation(this);
}

void ScrollView::stopScrolling()
{
    m_motion = Motion::none;
    if (QVariantAnimation* animation = m_animation) {
        m_animation = nullptr;
        // Disconnected first so no signal of the stopped animation reaches this view; the deletion
        // is deferred because this can run inside that animation's own callback.
        disconnect(animation, nullptr, this, nullptr);
        animation->stop();
        animation->deleteLater();
    }
}

void ScrollView::showIndicators()
{
    // Restarting the timer keeps the indicators up for another indicatorLinger after the latest
    // movement.
    m_indicatorTimer->start();
    updateIndicators();
}

void ScrollView::updateIndicators()
{
    // Indicators show only during a drag or motion, or during the linger after one.
    const bool active = m_dragging || m_motion != Motion::none || m_indicatorTimer->isActive();
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    // One axis: the indicator, whether it is wanted, then the geometry along it (offset range,
    // offset, bounds length, content length with its inset) and across it (bounds length).
    auto place = [active](View* indicator, bool shows, qreal lowest, qreal highest, qreal offset, qreal bounds,
                          qreal content, qreal across, bool vertical) {
        // An axis without scroll range never shows its indicator.
        const bool visible = active && shows && highest > lowest;
        indicator->setVisible(visible);
        if (!visible)
            return;
        // The track is the bounds minus an inset at each end; the fraction is how far the offset
        // has gone through its range.
        const auto [length, position] = indicatorSpan(bounds - 2 * kIndicatorInset, bounds, content,
            (offset - lowest) / (highest - lowest));
        // Across the axis the indicator sits one inset from the far edge: in a 320-wide view a
        // vertical one starts at x 315.
        const qreal side = across - kIndicatorInset - kIndicatorThickness;
        indicator->setGeometry((vertical ? QRectF(side, position, kIndicatorThickness, length)
                                         : QRectF(position, side, length, kIndicatorThickness)).toRect());
        // Raised above the content widget, which is also a child of this view.
        indicator->raise();
    };
    place(m_verticalIndicator, m_showsVerticalIndicator, low.y(), high.y(), m_contentOffset.y(), height(),
        m_contentSize.height() + m_contentInset.top() + m_contentInset.bottom(), width(), true);
    place(m_horizontalIndicator, m_showsHorizontalIndicator, low.x(), high.x(), m_contentOffset.x(), width(),
        m_contentSize.width() + m_contentInset.left() + m_contentInset.right(), height(), false);
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    // A new size changes the maximum offset, so the offset is clamped again and everything is laid
    // out anew.
    applyOffset(m_contentOffset);
    View::resizeEvent(event);
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas are used as they come; otherwise the angle delta, 120 units to a wheel notch,
    // moves 40 points per notch.
    const QPointF step = pixels.isNull() ? QPointF(event->angleDelta()) / 120.0 * 40.0 : QPointF(pixels);
    const QPointF before = m_contentOffset;
    // A wheel step cancels any glide or animation.
    setContentOffset(m_contentOffset - step);
    // At an edge the wheel belongs to whoever holds this view.
    const bool moved = m_contentOffset != before;
    if (moved)
        showIndicators();
    event->setAccepted(moved);
}

bool ScrollView::event(QEvent* event)
{
    // Events that m_pointer takes are consumed here; everything else goes the usual way.
    if (m_pointer.handle(event)) {
        event->accept();
        return true;
    }
    return View::event(event);
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // Only pointer-sequence events on widgets inside the content view are examined, and the
    // cancels this view sends while taking over are skipped.
    if (!isPointerSequenceEvent(event->type()))
        return View::eventFilter(watched, event);
    if (m_cancellingSubviews || !watched->isWidgetType())
        return View::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (!m_content->isAncestorOf(widget))
        return View::eventFilter(watched, event);
    return watchSubviewPress(widget, event);
}

bool ScrollView::watchSubviewPress(QWidget* target, QEvent* event)
{
    HandOver& watch = m_handOver;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin: {
        // While this view tracks a pointer of its own, a press on a subview is not watched.
        if (m_pointer.isTracking())
            return false;
        // A press that the watch takes up starts a fresh record and keeps its target for the later
        // cancel; the press itself still goes on to the subview.
        if (const std::optional<WatchedPress> press = watch.startedBy(static_cast<QPointerEvent*>(event))) {
            watch = HandOver{};
            static_cast<WatchedPress&>(watch) = *press;
            watch.target = target;
        }
        return false;
    }
    case QEvent::MouseMove:
    case QEvent::TouchUpdate:
        // Moves of a different kind from the watched press are ignored.
        if (!watch.active || watch.isTouch != (event->type() == QEvent::TouchUpdate))
            return false;
        // Once the press is taken, each move goes to this view and none reaches the subview.
        if (watch.taken) {
            forwardTakenPress(event);
            return true;
        }
    {
        const auto* pointer = static_cast<QPointerEvent*>(event);
        if (m_pointer.isTracking() || pointer->points().isEmpty())
            return false;
        // A second finger makes the sequence a pinch of whoever took it, never this view's drag.
        watch.multiTouch = watch.multiTouch || pointer->points().size() > 1;
        if (watch.multiTouch)
            return false;
        // Movement is measured from the press point in global coordinates, so it does not depend
        // on which widget received the event.
        const QPointF delta = watch.primaryPosition(pointer) - watch.startGlobal;
        // Moves within the slop, or along an axis this view cannot scroll, stay with the subview.
        if (!passesSlopToScroll(delta))
            return false;
        // A scroll view between the target and this one keeps the press while it drags, or when it
        // could scroll along this move itself; one that took the press only to zoom lets it go.
        for (QWidget* w = target; w && w != this; w = w->parentWidget()) {
            if (auto* inner = qobject_cast<ScrollView*>(w);
                inner && inner->isTracking() && (inner->isDragging() || inner->passesSlopToScroll(delta)))
                return false;
        }
        // From here the sequence belongs to this view, and the event is consumed.
        takeOverPress(event);
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        // Only the matching kind ends the watch: a mouse release for a mouse press, a touch end or
        // cancel for a touch.
        if (!watch.active || watch.isTouch == (event->type() == QEvent::MouseButtonRelease))
            return false;
        const bool taken = watch.taken;
        if (taken)
            forwardTakenPress(event);
        watch = HandOver{};
        // The end of a taken sequence is consumed; otherwise the subview receives it.
        return taken;
    }
    default:
        return false;
    }
}

bool ScrollView::passesSlopToScroll(const QPointF& delta) const
{
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    const qreal slop = m_pointer.rules().slop;
    const qreal dx = std::abs(delta.x());
    const qreal dy = std::abs(delta.y());
    // The move must pass the slop along an axis that can scroll and be at least as long as the
    // move across it: with a slop of 10, a move of (12, 5) passes only if the content can scroll
    // sideways.
    return (high.x() > low.x() && dx > slop && dx >= dy) || (high.y() > low.y() && dy > slop && dy >= dx);
}

void ScrollView::takeOverPress(QEvent* event)
{
    // The subviews that follow the press lose it: every widget from the target up gets the cancel
    // its pointer tracking understands.
    m_cancellingSubviews = true;
    // Through QPointer the walk stops if a widget is destroyed while it handles its cancel.
    for (QPointer<QWidget> w = m_handOver.target.data(); w && w != this; w = w->parentWidget()) {
        if (m_handOver.isTouch) {
            QTouchEvent cancel(QEvent::TouchCancel, m_handOver.device);
            QCoreApplication::sendEvent(w, &cancel);
        } else {
            QEvent ungrab(QEvent::UngrabMouse);
            QCoreApplication::sendEvent(w, &ungrab);
        }
    }
    m_cancellingSubviews = false;
    m_handOver.taken = true;

    // The press begins again here, where it went down, and continues with the move that took it.
    // A finger is followed as the mouse events a touch screen makes, which the pointer tracking
    // knows as a finger's.
    m_handOver.lastGlobal = m_handOver.startGlobal;
    // A press made at the original point and time gives the pointer tracking the true start, so
    // the first move already covers the whole distance travelled.
    QMouseEvent press(QEvent::MouseButtonPress, mapFromGlobal(m_handOver.startGlobal), m_handOver.startGlobal,
        m_handOver.startGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, m_handOver.device);
    press.setTimestamp(m_handOver.startTime);
    m_pointer.handle(&press);
    forwardTakenPress(event);
}

void ScrollView::forwardTakenPress(QEvent* event)
{
    auto* original = static_cast<QPointerEvent*>(event);
    // A touch cancel cancels the tracking outright.
    if (event->type() == QEvent::TouchCancel) {
        m_pointer.cancel();
        return;
    }
    // The finger that went down first leads; a touch event without it changes nothing.
    bool found = !m_handOver.isTouch;
    for (const QEventPoint& point : original->points()) {
        if (!m_handOver.isTouch || point.id() == m_handOver.primaryId) {
            m_handOver.lastGlobal = point.globalPosition();
            found = true;
            break;
        }
    }
    const bool ends = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::TouchEnd;
    // A release without the primary point still ends the sequence, at the last known position.
    if (!found && !ends)
        return;
    const QPointF global = m_handOver.lastGlobal;
    // Moves report the left button as held; the release reports it as the button that changed,
    // with none held after.
    QMouseEvent mapped(ends ? QEvent::MouseButtonRelease : QEvent::MouseMove, mapFromGlobal(global), global, global,
        ends ? Qt::LeftButton : Qt::NoButton, ends ? Qt::NoButton : Qt::LeftButton, original->modifiers(),
        m_handOver.device);
    // Keeps the time of the real event on the event that is sent on.
    mapped.setTimestamp(original->timestamp());
    m_pointer.handle(&mapped);
}

} // namespace kit
