/*
 * Checks kit's animate(). Inside its block, setAlpha, setFrame and layout changes set the model
 * value at once, while what is displayed moves to it over the duration. The completion callback
 * gets true when an animation runs to its end. It gets false when a newer animation of the same
 * property replaces it or its view is deleted. shown() reads the displayed opacity from the view's
 * QGraphicsOpacityEffect, whereas alpha() gives the model value.
 */
#include "kit/Animation.h"
#include "kit/Anchors.h"
#include "kit/View.h"
#include "kit/ViewSupport.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

qreal shown(const QWidget* view)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    // With no opacity effect the view is drawn fully opaque, so 1.0 is reported.
    return effect ? effect->opacity() : 1.0;
}

TEST(AnimationTest, AlphaFadesOverTheDurationThenCompletes)
{
    View view;
    view.show();
    setAlpha(&view, 0);
    std::optional<bool> finished;
    QElapsedTimer clock;
    clock.start();
    animate(400ms, [&] { setAlpha(&view, 1); }, [&](bool done) { finished = done; });
    // The model value already holds the target, while the displayed opacity is still on its way.
    EXPECT_EQ(alpha(&view), 1.0); // the model value is the target at once
    testsupport::spin(200ms);
    EXPECT_GT(shown(&view), 0.1);
    EXPECT_LT(shown(&view), 0.9);
    EXPECT_FALSE(finished.has_value());
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.has_value(); }));
    EXPECT_TRUE(*finished);
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(shown(&view), 1.0);
    EXPECT_EQ(view.graphicsEffect(), nullptr); // fully opaque again: no effect left
}

TEST(AnimationTest, ANewerAnimationOfTheSamePropertyEndsTheOlderUnfinished)
{
    View view;
    setAlpha(&view, 0);
    std::optional<bool> first, second;
    animate(1000ms, [&] { setAlpha(&view, 1); }, [&](bool done) { first = done; });
    // The second animation takes over the same alpha, so the first ends unfinished and the view
    // stays at 0.5.
    animate(100ms, [&] { setAlpha(&view, 0.5); }, [&](bool done) { second = done; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return first && second; }));
    EXPECT_FALSE(*first);
    EXPECT_TRUE(*second);
    EXPECT_DOUBLE_EQ(shown(&view), 0.5);
}

TEST(AnimationTest, LayoutChangesAnimateAndADirectSetStopsThem)
{
    View parent;
    parent.resize(300, 300);
    parent.show();
    auto* child = new View(&parent);
    place(child).leading(leadingOf(&parent)).top(topOf(&parent)).size(QSizeF(10, 10));
    layoutIfNeeded(&parent);
    bool done = false;
    animate(300ms, [&] {
        // The layout change made inside the block is animated too: halfway through, x lies
        // strictly between 0 and 200.
        place(child).leading(leadingOf(&parent), 200);
        layoutIfNeeded(&parent);
    }, [&](bool) { done = true; });
    testsupport::spin(150ms);
    EXPECT_GT(child->x(), 10);
    EXPECT_LT(child->x(), 190);
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(child->x(), 200);

    animate(1000ms, [&] { setFrame(child, QRectF(0, 0, 10, 10)); });
    // A direct set outside any block stops the running 1000 ms animation, so it never moves the
    // view back to (0, 0).
    setFrame(child, QRectF(50, 50, 10, 10)); // outside any block: wins at once
    testsupport::spin(100ms);
    EXPECT_EQ(child->geometry(), QRect(50, 50, 10, 10));
}

TEST(AnimationTest, NothingToAnimateStillCompletesLaterAndZeroDurationJumps)
{
    View view;
    bool ran = false;
    animate(500ms, [] {}, [&](bool done) { ran = done; });
    EXPECT_FALSE(ran); // never inside the call
    // The completion comes within 200 ms although the duration is 500 ms, because there was
    // nothing to animate.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran; }, 200ms));

    animate(0ms, [&] { setAlpha(&view, 0.25); });
    EXPECT_DOUBLE_EQ(shown(&view), 0.25);
    // performWithoutAnimation applies its change at once, even inside an animation block.
    animate(1000ms, [&] { performWithoutAnimation([&] { setAlpha(&view, 0.75); }); });
    EXPECT_DOUBLE_EQ(shown(&view), 0.75);
}

TEST(AnimationTest, AViewThatGoesAwayEndsItsAnimationUnfinished)
{
    auto* view = new View();
    std::optional<bool> finished;
    animate(1000ms, [&] { setAlpha(view, 0); }, [&](bool done) { finished = done; });
    delete view;
    // Deleting the view ends its animation, reported as unfinished within 500 ms.
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.has_value(); }, 500ms));
    EXPECT_FALSE(*finished);
}

} // namespace
