/*
 * Runs property animations grouped by animate() blocks. animate() pushes a context holding its
 * duration and a shared Group onto a main-thread stack and runs the changes. Property setters
 * reach detail::animateProperty, which starts an animation counted in the innermost group. Once
 * the block has closed and every counted animation has settled, the completion is posted to the
 * main queue with false if any of them ended early. performWithoutAnimation pushes a context with
 * no group, so nothing animates inside it, even within an animate() block.
 */
#include "kit/Animation.h"

#include "AnimationContext.h"
#include "dispatch/MainQueue.h"
#include "ValueAnimation.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace kit {
namespace {

// The animations started by one animate() call; completion runs when the last one settles.
struct Group {
    // Animations started and not yet settled.
    std::function<void(bool)> completion;
    int pending = 0;
    // Stays true until one animation settles unfinished.
    bool finished = true;
    // Set only after the changes block returns, so completion cannot fire while animations are
    // still being started.
    bool closed = false;
    // Keeps the completion from running twice.
    bool fired = false;
};

void fireIfDone(const std::shared_ptr<Group>& group)
{
    // An animate() call that started no animation closes with pending 0 and fires at once.
    if (!group->closed || group->pending > 0 || group->fired)
        return;
    group->fired = true;
    // Posted rather than called, so the completion always runs after animate() has returned.
    if (group->completion)
        dispatch::MainQueue::async([group] { group->completion(group->finished); });
}

struct Context {
    std::chrono::milliseconds duration{0};
    std::shared_ptr<Group> group;
};

// Main thread only, like every view operation.
std::vector<Context>& contexts()
{
    // The innermost block is at the back.
    static std::vector<Context> stack;
    return stack;
}

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The cubic Bezier of the standard ease-in-out curve.
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QVariantAnimation* running(const QWidget* target, const char* key)
{
    // The running animation of a key is the direct child named after it; clearing the name (as on
    // finish or stop) detaches it from the key.
    return target->findChild<QVariantAnimation*>(QString::fromLatin1(key), Qt::FindDirectChildrenOnly);
}

} // namespace

void animate(std::chrono::milliseconds duration, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    contexts().push_back({duration, group});
    if (changes)
        changes();
    contexts().pop_back();
    group->closed = true;
    fireIfDone(group);
}

void performWithoutAnimation(const std::function<void()>& changes)
{
    contexts().push_back({std::chrono::milliseconds(0), nullptr});
    if (changes)
        changes();
    contexts().pop_back();
}

namespace detail {

bool animateProperty(QWidget* target, const char* key, const QVariant& from, const QVariant& to,
                     std::function<void(const QVariant&)> apply)
{
    if (contexts().empty())
        return false;
    const Context& context = contexts().back();
    // A null group marks performWithoutAnimation; it and a zero duration both return false, so the
    // caller sets the value directly.
    if (!context.group || context.duration <= std::chrono::milliseconds(0))
        return false;
    // The older animation of this key is stopped first; it settles its own group (possibly this
    // one) as not finished.
    stopProperty(target, key);

    auto group = context.group;
    ++group->pending;
    // Shared by both callbacks: a finished animation is also destroyed later by deleteLater, and
    // only the first of the two settles the group.
    auto settled = std::make_shared<bool>(false);
    auto settle = [group, settled](bool finished) {
        if (*settled)
            return;
        *settled = true;
        if (!finished)
            group->finished = false;
        --group->pending;
        fireIfDone(group);
    };

    // The duration is clamped to [1, INT_MAX] ms because QVariantAnimation takes an int.
    QVariantAnimation* animation = startValueAnimation(
        target,
        {from, to, int(std::clamp<qint64>(context.duration.count(), 1, std::numeric_limits<int>::max())), easeInOut(),
         QString::fromLatin1(key)},
        nullptr, std::move(apply), [settle](QVariantAnimation* ended) {
            ended->setObjectName(QString()); // no longer the running animation of its key
            settle(true);
            ended->deleteLater();
        });
    // Covers animations destroyed before finishing, for example by stopProperty or with their
    // target, and settles them as not finished.
    QObject::connect(animation, &QObject::destroyed, [settle] { settle(false); });
    return true;
}

std::chrono::milliseconds currentDuration()
{
    if (contexts().empty() || !contexts().back().group)
        return std::chrono::milliseconds(0);
    // A negative duration reads as zero.
    return std::max(contexts().back().duration, std::chrono::milliseconds(0));
}

void stopProperty(QWidget* target, const char* key)
{
    if (QVariantAnimation* animation = running(target, key)) {
        animation->setObjectName(QString());
        animation->stop();
        animation->deleteLater(); // its destruction settles its group as not finished
    }
}

QVariant runningTarget(const QWidget* target, const char* key)
{
    // Lets callers read the value a property is heading toward, not where it is now.
    if (QVariantAnimation* animation = running(target, key))
        return animation->endValue();
    return {};
}

} // namespace detail
} // namespace kit
