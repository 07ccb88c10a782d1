/*
 * Gives widgets view-like properties kept in dynamic properties. Alpha is stored under a key and
 * shown through a graphics opacity effect; frames are rounded to whole pixels. Both go through
 * animateProperty and are applied at once when it does not animate them. The file also converts
 * rectangles between widgets, lays out a widget tree depth first, and derives a view's safe-area
 * insets from its window's.
 */
#include "kit/ViewSupport.h"

#include "AnimationContext.h"
#include "kit/AnchorLayout.h"
#include "kit/View.h"
#include "kit/Window.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QWidget>

#include <cmath>

namespace kit {
namespace {

constexpr const char* alphaKey = "kit.alpha";
constexpr const char* frameKey = "kit.frame";
constexpr const char* passThroughKey = "kit.alphaPassesTouches";

void applyOpacity(QWidget* view, qreal opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    // At full opacity the effect is removed rather than kept at 1, so an opaque view paints with
    // no effect.
    if (opacity >= 1.0) {
        if (effect)
            view->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

qreal shownOpacity(const QWidget* view)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect()))
        return effect->opacity();
    return 1.0;
}

// A nearly invisible view lets touches through; only a pass-through set here is undone here.
void updateTouchPassThrough(QWidget* view, qreal alpha)
{
    const bool passes = view->property(passThroughKey).toBool();
    // Below 0.01 the view ignores mouse events and records that this code did it. The attribute is
    // cleared only when that record is set, so one set elsewhere beforehand stays.
    if (alpha < 0.01 && !passes && !view->testAttribute(Qt::WA_TransparentForMouseEvents)) {
        view->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        view->setProperty(passThroughKey, true);
    } else if (alpha >= 0.01 && passes) {
        view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        view->setProperty(passThroughKey, false);
    }
}

QRect rounded(const QRectF& frame)
{
    // Edges are rounded, not origin and size. Left 0.4 and width 0.4 give left 0 and right
    // round(0.8) = 1, so width 1, where rounding the width alone gives 0. A negative extent
    // becomes 0.
    const int left = qRound(frame.left());
    const int top = qRound(frame.top());
    const int right = qRound(frame.left() + frame.width());
    const int bottom = qRound(frame.top() + frame.height());
    return QRect(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

} // namespace

qreal alpha(const QWidget* view)
{
    const QVariant value = view->property(alphaKey);
    // Without a stored value alpha is 1. This is the value asked for, which can differ from what
    // is shown while animating.
    return value.isValid() ? value.toReal() : 1.0;
}

void setAlpha(QWidget* view, qreal value)
{
    if (!view)
        return;
    // NaN becomes 1 and other values are clamped to 0..1. Touch pass-through follows this target
    // at once, not the animated value.
    value = std::isnan(value) ? 1.0 : qBound<qreal>(0.0, value, 1.0);
    view->setProperty(alphaKey, value);
    updateTouchPassThrough(view, value);
    const qreal from = shownOpacity(view);
    // Skipped only when the screen shows the value and no alpha animation is running; a running
    // one must still have its target replaced.
    if (from == value && !detail::runningTarget(view, alphaKey).isValid())
        return;
    // When animateProperty does not animate, any running alpha animation is stopped and the value
    // is applied at once.
    if (!detail::animateProperty(view, alphaKey, from, value,
                                 [view](const QVariant& v) { applyOpacity(view, v.toReal()); })) {
        detail::stopProperty(view, alphaKey);
        applyOpacity(view, value);
    }
}

std::optional<QString> accessibilityIdentifier(const QWidget* view)
{
    if (!view || view->objectName().isEmpty())
        return std::nullopt;
    return view->objectName();
}

void setAccessibilityIdentifier(QWidget* view, const std::optional<QString>& identifier)
{
    // An empty optional clears the object name, which accessibilityIdentifier then reports as no
    // identifier.
    if (view)
        view->setObjectName(identifier.value_or(QString()));
}

void setFrame(QWidget* view, const QRectF& frame)
{
    if (!view)
        return;
    const QRect target = rounded(frame);
    const QRect current = view->geometry();
    const QVariant running = detail::runningTarget(view, frameKey);
    if (current == target && !running.isValid())
        return;
    // The start is the current geometry, so an animation begins where the view is now.
    if (detail::animateProperty(view, frameKey, current, target,
                                [view](const QVariant& v) { view->setGeometry(v.toRect()); }))
        return;
    // A running animation towards the same frame keeps running; any other frame wins at once.
    if (running == QVariant(target))
        return;
    detail::stopProperty(view, frameKey);
    if (current != target)
        view->setGeometry(target);
}

QRectF frameIn(const QWidget* view, const QWidget* target)
{
    if (!view || !target)
        return {};
    const QSizeF size = view->size();
    // The result is the view's rectangle in the target's coordinates. When the view contains the
    // target, the origin is the negative of the target's position in it: a target at (10, 20)
    // gives (-10, -20). Unrelated widgets are mapped through global coordinates.
    if (view == target)
        return QRectF(QPointF(0, 0), size);
    if (target->isAncestorOf(view))
        return QRectF(view->mapTo(target, QPointF(0, 0)), size);
    if (view->isAncestorOf(target))
        return QRectF(-target->mapTo(view, QPointF(0, 0)), size);
    return QRectF(target->mapFromGlobal(view->mapToGlobal(QPointF(0, 0))), size);
}

void layoutIfNeeded(QWidget* view)
{
    if (!view)
        return;
    // A kit View runs its own layout pass, which includes layoutSubviews; other widgets only have
    // their layout fitted to the contents rect. The recursion skips child windows.
    if (auto* kitView = qobject_cast<View*>(view)) {
        kitView->runLayoutPass();
    } else if (QLayout* layout = view->layout()) {
        layout->setGeometry(view->contentsRect());
    }
    const QObjectList children = view->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow())
            layoutIfNeeded(widget);
    }
}

QMarginsF safeAreaInsets(const QWidget* view)
{
    if (!view)
        return {};
    // Only widgets inside a Window have insets; all others get zero margins.
    const auto* window = qobject_cast<const Window*>(view->window());
    if (!window)
        return {};
    if (view == window)
        return window->safeAreaInsets();
    // The window's safe rectangle is moved into the view's coordinates, and each inset is the
    // distance from the view's edge to it, clamped to 0..extent. With a left inset of 20, a view
    // at x 10 gets 10 and a view at x 50 gets 0.
    const QRectF safe = QRectF(window->rect()).marginsRemoved(window->safeAreaInsets());
    const QRectF inView = safe.translated(frameIn(window, view).topLeft());
    const QRectF bounds = view->rect();
    auto clampInset = [](qreal inset, qreal limit) { return qBound<qreal>(0.0, inset, limit); };
    return QMarginsF(clampInset(inView.left() - bounds.left(), bounds.width()),
                     clampInset(inView.top() - bounds.top(), bounds.height()),
                     clampInset(bounds.right() - inView.right(), bounds.width()),
                     clampInset(bounds.bottom() - inView.bottom(), bounds.height()));
}

QRectF safeAreaRect(const QWidget* view)
{
    if (!view)
        return {};
    return QRectF(view->rect()).marginsRemoved(safeAreaInsets(view));
}

} // namespace kit
