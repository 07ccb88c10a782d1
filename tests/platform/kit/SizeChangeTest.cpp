/*
 * Checks how a window resize from portrait to landscape reaches a root controller and the
 * controller it presents. The resize notice must arrive before layout, while the view still has
 * its old 390x844 size. Work handed to the coordinator must run once the layout is new. The
 * completion must come later, and the same size again must send no notice at all.
 */
#include "kit/Anchors.h"
#include "kit/TransitionCoordinator.h"
#include "kit/ViewController.h"
#include "kit/Window.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

// Records the notice, the view's size when it came, and what the coordinator's work saw.
class Watching : public ViewController {
public:
    using ViewController::ViewController;
    QStringList log;

    void viewWillTransitionToSize(const QSizeF& size, TransitionCoordinator* coordinator) override
    {
        ViewController::viewWillTransitionToSize(size, coordinator);
        log << QStringLiteral("will %1x%2, view %3x%4")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(view()->width())
                   .arg(view()->height());
        // The alongside block logs the view size it sees and the completion logs its arrival.
        // Together with the "will" line this lets the test order all three events.
        coordinator->animateAlongside([this] { log << QStringLiteral("alongside, view %1x%2").arg(view()->width()).arg(view()->height()); },
                                      [this] { log << QStringLiteral("completed"); });
    }
};

TEST(SizeChangeTest, AControllerHearsOfItsWindowsNewSizeAndItsWorkRunsWithTheNewLayout)
{
    DeviceProfile::setCurrent(DeviceProfile::phone());
    Window window;
    auto* root = new Watching(&window);
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    // Created without a parent. It is presented without animation, and the `shown` flag waits for
    // the completion, since the completion may come later than `present` returns.
    auto* presented = new Watching();
    bool shown = false;
    root->present(presented, false, [&shown] { shown = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown; }));
    // The phone profile gives the portrait size 390x844, which the "will" line must still report
    // after the resize begins.
    ASSERT_EQ(root->view()->size(), QSize(390, 844));

    window.resize(844, 390);
    // Exactly two entries are expected straight after `resize`. The alongside work has already run
    // with 844x390, but the completion has not yet arrived.
    const QStringList expected{"will 844x390, view 390x844", "alongside, view 844x390"};
    EXPECT_EQ(root->log, expected);
    EXPECT_EQ(presented->log.value(0), "will 844x390, view 390x844") << "passed on to the presented controller";
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->log.size() == 3; })) << "the completion comes later";
    EXPECT_EQ(root->log.last(), "completed");
    // Waiting for the presented controller's completion too lets the root and presented logs both
    // settle before the repeat resize is tried.
    ASSERT_TRUE(testsupport::waitUntil([&] { return presented->log.size() == 3; }));

    // The same size again is no change.
    window.resize(844, 390);
    // Spinning the event loop gives any queued notice or completion time to land. A log still at 3
    // entries shows that nothing was sent.
    testsupport::spin(20ms);
    EXPECT_EQ(root->log.size(), 3);
}

} // namespace
