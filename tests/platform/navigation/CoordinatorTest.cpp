/*
 * Drives NavigationCoordinator through a Route variant: TestCoordinator turns each route into one
 * Transition, and the fixture makes that coordinator the window's root. Routes are sent through a
 * WeakRouter, and each call waits for its completion result. The tests cover performing the first
 * route once, pushing and setting the stack, presenting and dismissing the top-most screen, a
 * child coordinator's lifetime while it is presented, popover placement per device idiom, and a
 * router whose coordinator is gone.
 */
#include "navigation/Animations.h"
#include "navigation/NavigationController.h"
#include "navigation/NavigationCoordinator.h"
#include "navigation/NavigationItem.h"
#include "navigation/WindowRoot.h"

#include "kit/PopoverPresentationController.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <variant>

using namespace nav;

namespace {

// Routes with and without payloads, as an app declares them.
struct Home {};
// Detail and Modal carry the title of the screen that their route creates.
struct Detail {
    QString title;
};
struct Modal {
    QString title;
};
// Child presents a new coordinator, Close dismisses, and Nothing maps to Transition::none.
struct Child {};
struct Close {};
struct Nothing {};
using Route = std::variant<Home, Detail, Modal, Child, Close, Nothing>;

kit::ViewController* screen(const QString& title)
{
    // A bare controller whose navigation item carries the title, which titleOf reads back.
    auto* controller = new kit::ViewController();
    navigationItem(controller)->setTitle(title);
    return controller;
}

QString titleOf(kit::ViewController* controller)
{
    // A navigation controller is looked through to its top screen, so the title is the one on
    // show. A null controller gives an empty string.
    if (auto* navigation = qobject_cast<NavigationController*>(controller))
        controller = navigation->topViewController();
    return controller ? navigationItem(controller)->title() : QString();
}

// Maps each route to one transition and counts prepareTransition calls in prepared, which tests
// use to tell whether the first route ran again.
class TestCoordinator : public NavigationCoordinator<Route> {
public:
    explicit TestCoordinator(QString name, Route first = Home{})
        : NavigationCoordinator<Route>(std::move(first))
        , m_name(std::move(name))
    {
    }

    // Holds the child coordinator made by the last Child route. Tests may drop it so that the
    // presentation becomes its only owner.
    std::shared_ptr<TestCoordinator> child;
    QPointer<QWidget> popoverSource; // when set, a child is presented as a popover from it
    int prepared = 0;

protected:
    Transition prepareTransition(const Route& route) override
    {
        // Home replaces the whole stack with one screen named after this coordinator, Detail
        // pushes a titled screen, and Modal presents one.
        ++prepared;
        if (std::holds_alternative<Home>(route))
            return Transition::set({screen(m_name + QStringLiteral(" home"))});
        if (auto* detail = std::get_if<Detail>(&route))
            return Transition::push(screen(detail->title));
        if (auto* modal = std::get_if<Modal>(&route))
            return Transition::present(screen(modal->title));
        if (std::holds_alternative<Child>(route)) {
            // Each Child route replaces the previous child pointer. The popover style and source
            // are set on the child's root before the transition presents it.
            child = std::make_shared<TestCoordinator>(QStringLiteral("child"));
            if (popoverSource) {
                kit::ViewController* childRoot = child->rootViewController();
                childRoot->setModalPresentationStyle(kit::ModalPresentationStyle::popover);
                childRoot->popoverPresentationController()->setSourceView(popoverSource);
            }
            return Transition::present(child);
        }
        if (std::holds_alternative<Close>(route))
            return Transition::dismiss();
        return Transition::none();
    }

private:
    QString m_name;
};

class CoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Animations are turned off so transitions finish without frame timing. setRoot makes the
        // coordinator's root the window's, which also performs its first route, Home.
        setAnimationsEnabled(false);
        kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
        window = std::make_unique<kit::Window>();
        coordinator = std::make_shared<TestCoordinator>(QStringLiteral("main"));
        setRoot(*window, *coordinator);
    }
    void TearDown() override
    {
        // The coordinator is released before the window it is shown in, and animations are turned
        // back on for later tests.
        coordinator.reset();
        window.reset();
        setAnimationsEnabled(true);
    }

    // Triggers through the weak router and waits for the transition to finish.
    base::Result<void> trigger(const Route& route, WeakRouter<Route> router = {})
    {
        // A default WeakRouter is dead, so the fixture coordinator's router stands in. Once that
        // coordinator has been reset, the router stays dead and the completion reports it.
        if (!router.isAlive() && coordinator)
            router = coordinator->weakRouter();
        std::optional<base::Result<void>> result;
        // The completion stores the result and waitUntil spins until it arrives. On a timeout the
        // EXPECT fails and a default-made Result is returned.
        router.trigger(route, true, [&](base::Result<void> r) { result = r; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(base::Result<void>{});
    }

    NavigationController* root() const { return coordinator->navigationController(); }

    std::unique_ptr<kit::Window> window;
    std::shared_ptr<TestCoordinator> coordinator;
};

TEST_F(CoordinatorTest, TheFirstRouteIsPerformedOnceWhenTheCoordinatorBecomesTheWindowRoot)
{
    EXPECT_EQ(window->rootViewController(), coordinator->rootViewController());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(root()->viewControllers().size(), 1u);
    EXPECT_EQ(titleOf(root()), QStringLiteral("main home"));
    // Calling start() after setRoot must not run Home again, so prepared stays at the single call
    // made when the window took the root.
    coordinator->start();
    EXPECT_EQ(coordinator->prepared, 1) << "start() performs the first route only once";
}

TEST_F(CoordinatorTest, PushAndSetChangeTheStack)
{
    ASSERT_TRUE(trigger(Detail{QStringLiteral("one")}).has_value());
    ASSERT_TRUE(trigger(Detail{QStringLiteral("two")}).has_value());
    // The home screen plus the two pushed screens.
    EXPECT_EQ(root()->viewControllers().size(), 3u);
    EXPECT_EQ(titleOf(root()), QStringLiteral("two"));

    ASSERT_TRUE(trigger(Home{}).has_value());
    EXPECT_EQ(root()->viewControllers().size(), 1u);
    EXPECT_EQ(titleOf(root()), QStringLiteral("main home"));
}

TEST_F(CoordinatorTest, PresentsFromTheTopMostAndDismissesTheTopMost)
{
    ASSERT_TRUE(trigger(Modal{QStringLiteral("first")}).has_value());
    kit::ViewController* first = root()->presentedViewController();
    ASSERT_NE(first, nullptr);
    // The root already presents a screen, so the second Modal must be presented by the first
    // presented screen.
    ASSERT_TRUE(trigger(Modal{QStringLiteral("second")}).has_value());
    kit::ViewController* second = first->presentedViewController();
    ASSERT_NE(second, nullptr) << "the second screen is presented above the first, not refused by the root";
    EXPECT_EQ(titleOf(second), QStringLiteral("second"));
    EXPECT_EQ(coordinator->topPresentedViewController(), second);

    ASSERT_TRUE(trigger(Close{}).has_value());
    EXPECT_EQ(root()->presentedViewController(), first);
    EXPECT_EQ(first->presentedViewController(), nullptr);

    ASSERT_TRUE(trigger(Close{}).has_value());
    EXPECT_EQ(root()->presentedViewController(), nullptr);

    ASSERT_TRUE(trigger(Close{}).has_value()) << "with nothing presented and a root that is not presented, nothing happens";
    EXPECT_EQ(window->rootViewController(), root());
}

TEST_F(CoordinatorTest, NoneChangesNothing)
{
    ASSERT_TRUE(trigger(Nothing{}).has_value());
    EXPECT_EQ(root()->viewControllers().size(), 1u);
    EXPECT_EQ(root()->presentedViewController(), nullptr);
}

TEST_F(CoordinatorTest, APresentedCoordinatorStartsLivesWhilePresentedAndCanDismissItself)
{
    ASSERT_TRUE(trigger(Child{}).has_value());
    std::weak_ptr<TestCoordinator> child = coordinator->child;
    coordinator->child.reset(); // only the presentation keeps it now
    ASSERT_FALSE(child.expired());
    EXPECT_EQ(root()->presentedViewController(), child.lock()->rootViewController());
    EXPECT_EQ(titleOf(child.lock()->rootViewController()), QStringLiteral("child home"));

    // The child presents from its own root; the parent's next presentation goes above that.
    ASSERT_TRUE(trigger(Modal{QStringLiteral("over child")}, child.lock()->weakRouter()).has_value());
    ASSERT_TRUE(trigger(Modal{QStringLiteral("from parent")}).has_value());
    EXPECT_EQ(titleOf(coordinator->topPresentedViewController()), QStringLiteral("from parent"));
    // Two steps up from the top: "from parent" was presented by "over child", which the child's
    // root presented.
    EXPECT_EQ(coordinator->topPresentedViewController()->presentingViewController()->presentingViewController(),
              child.lock()->rootViewController());

    // Dismissing from the child closes the top-most, then the child's own root.
    const WeakRouter<Route> childRouter = child.lock()->weakRouter();
    // The first Close removes "from parent", the second "over child", and the third the child's
    // own root, which leaves the parent's root presenting nothing.
    ASSERT_TRUE(trigger(Close{}, childRouter).has_value());
    ASSERT_TRUE(trigger(Close{}, childRouter).has_value());
    ASSERT_TRUE(trigger(Close{}, childRouter).has_value());
    EXPECT_EQ(root()->presentedViewController(), nullptr);
    // A further transition on the parent is what makes it drop the child, so the weak pointer
    // expires only after this call.
    ASSERT_TRUE(trigger(Nothing{}).has_value());
    EXPECT_TRUE(child.expired()) << "the parent lets go of a child that is no longer presented";
}

TEST_F(CoordinatorTest, AChildFlowAsAPopoverCoversThePhoneAndPointsAtItsSourceOnATablet)
{
    struct Row {
        const char* name;
        kit::Idiom idiom;
        bool anchored;
    };
    // The window's idiom is switched per row. A fresh button inside the top screen serves as the
    // popover source each time and is deleted once the child is closed.
    for (const Row& row : {Row{"phone", kit::Idiom::phone, false}, Row{"tablet", kit::Idiom::tablet, true}}) {
        SCOPED_TRACE(row.name);
        window->setIdiom(row.idiom);
        auto* button = new QWidget(root()->topViewController()->view());
        button->setGeometry(20, 30, 44, 44);
        coordinator->popoverSource = button;
        ASSERT_TRUE(trigger(Child{}).has_value());
        QWidget* childView = coordinator->child->rootViewController()->view();
        const QRectF frame = kit::frameIn(childView, window.get());
        auto* popover = coordinator->child->rootViewController()->popoverPresentationController();
        ASSERT_NE(popover, nullptr);
        if (row.anchored) {
            EXPECT_EQ(popover->arrowDirection(), kit::ArrowDirection::up);
            // On a tablet the child's frame starts below the button by the arrow's height, within
            // one point.
            EXPECT_NEAR(frame.top(), kit::frameIn(button, window.get()).bottom() + popover->arrowHeight, 1);
        } else {
            EXPECT_FALSE(popover->arrowDirection().has_value());
            EXPECT_EQ(frame, QRectF(window->rect()));
        }
        // The child dismisses itself so that the next row starts with nothing presented.
        ASSERT_TRUE(trigger(Close{}, coordinator->child->weakRouter()).has_value());
        delete button;
    }
}

TEST_F(CoordinatorTest, ARouterWhoseCoordinatorIsGoneDoesNothingAndSaysSo)
{
    const WeakRouter<Route> router = coordinator->weakRouter();
    EXPECT_TRUE(router.isAlive());
    coordinator.reset();
    EXPECT_FALSE(router.isAlive());
    std::optional<base::Result<void>> result;
    // There is no wait here: with the coordinator gone, the completion must run before trigger
    // returns, carrying coordinatorGone.
    router.trigger(Detail{QStringLiteral("late")}, true, [&](base::Result<void> r) { result = r; });
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    EXPECT_TRUE(result->error().is(kErrorDomain, int(Errors::coordinatorGone)));
    router.trigger(Detail{QStringLiteral("no completion")}, true); // must not crash

    EXPECT_FALSE(WeakRouter<Route>().isAlive()) << "a default-made router is dead from the start";
}

} // namespace
