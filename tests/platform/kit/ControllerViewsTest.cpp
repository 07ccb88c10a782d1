// A screen's views are its own: whatever held them (a container's view, a window, a presentation)
// may go first, and the screen still finds them in its destructor.
#include "kit/View.h"
#include "kit/ViewController.h"
#include "kit/Window.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kit;

namespace {

// A screen with one subview, which its destructor reaches for (as a screen that unhooks a table's
// delegate does); it notes whether the subview was still there.
class ScreenWithSubview : public ViewController {
public:
    ScreenWithSubview(int& foundInDestructor, QObject* parent = nullptr)
        : ViewController(parent)
        , m_found(foundInDestructor)
        , m_subview(new View(view()))
    {
    }
    ~ScreenWithSubview() override
    {
        m_found = m_subview.isNull() ? 0 : 1;
        if (m_subview)
            m_subview->setObjectName(QStringLiteral("unhooked"));
    }

private:
    int& m_found;
    QPointer<View> m_subview;
};

// A screen whose view holds another screen's view, as a navigation controller's does.
class Container : public ViewController {
public:
    explicit Container(ViewController* content)
    {
        content->setParent(this);
        content->view()->setParent(view());
    }
};

// Presents `presented` over the root of a shown window, and destroys the window.
void presentInAWindow(ViewController* presented)
{
    auto window = std::make_unique<Window>();
    auto* root = new ViewController(window.get());
    window->setRootViewController(root);
    window->show();
    root->present(presented, false);
}

TEST(ControllerViewsTest, AScreenFindsItsViewsInItsDestructorWhateverHeldThemWentFirst)
{
    struct Case {
        const char* name;
        // Builds the holders around `screen` and destroys them, taking `screen` along when they own it.
        std::function<void(ScreenWithSubview* screen)> destroyHolders;
        bool screenGoesWithThem;
    };
    const Case cases[] = {
        {"a container's view", [](ScreenWithSubview* screen) { delete new Container(screen); }, true},
        {"the window of a root",
         [](ScreenWithSubview* screen) {
             auto window = std::make_unique<Window>();
             window->setRootViewController(screen);
             window->show();
         },
         false},
        {"a presentation's container in a window", [](ScreenWithSubview* screen) { presentInAWindow(screen); }, false},
        {"a container presented in a window",
         [](ScreenWithSubview* screen) { presentInAWindow(new Container(screen)); }, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        int found = -1;
        QPointer<ScreenWithSubview> screen = new ScreenWithSubview(found);
        QObject keeper;
        if (!row.screenGoesWithThem)
            screen->setParent(&keeper);
        row.destroyHolders(screen);
        if (!row.screenGoesWithThem) {
            ASSERT_FALSE(screen.isNull());
            EXPECT_EQ(screen->view()->parentWidget(), nullptr) << "taken out of what held it";
            EXPECT_FALSE(screen->view()->isVisible());
            delete screen.data();
        }
        EXPECT_TRUE(screen.isNull());
        EXPECT_EQ(found, 1) << "the subview was destroyed before its screen";
    }
}

} // namespace
