// The place search in the running program, offscreen, against the sample backend: the map's
// search button opens it with the field in the safe area and the keyboard focus in it, typed text
// shows white on a dark bar, and Esc, a tap on the background or Cancel leave it without moving
// the map, also where the place search cannot be reached.
#include "AppUnderTest.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/SceneDelegate.h"
#include "app/Scenes/Map/ExploreMapVC.h"

#include "kit/Button.h"
#include "kit/DeviceProfile.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"
#include "map/MapView.h"
#include "places/AutocompleteResultsController.h"
#include "ui/Components/AlertView.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

QPointF centreInWindow(const QWidget* widget) { return TouchDriver::inWindow(widget, QRectF(widget->rect()).center()); }

// Keys typed on the keyboard: they reach whatever has the window's focus.
void typeIntoWindow(QWidget* window, const QString& text)
{
    for (const QChar character : text)
        QTest::keyClick(window->windowHandle(), character.toLatin1());
}

// A loopback address where nothing listens: a place search that cannot be reached.
QByteArray unreachableAddress()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8();
}

double luminance(const QColor& color) { return 0.2126 * color.red() + 0.7152 * color.green() + 0.0722 * color.blue(); }

bool sameCamera(const map::CameraState& a, const map::CameraState& b)
{
    return a.center.latitude == b.center.latitude && a.center.longitude == b.center.longitude && a.zoom == b.zoom
        && a.bearing == b.bearing && a.pitch == b.pitch;
}

class SearchAppTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { apptest::AppUnderTest::start(); }
    static void TearDownTestSuite() { apptest::AppUnderTest::stop(); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(apptest::AppUnderTest::backend().isRunning());
        kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
        window = std::make_unique<kit::Window>();
        scene = std::make_unique<app::SceneDelegate>();
        map = apptest::launchToMap(*scene, *window);
        ASSERT_NE(map, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        touch = std::make_unique<TouchDriver>(window.get());
        places = qgetenv("YESTERMAP_PLACES_URL");
    }
    void TearDown() override
    {
        qputenv("YESTERMAP_PLACES_URL", places);
        touch.reset();
        scene.reset();
        window.reset();
    }

    places::AutocompleteResultsController* search() const
    {
        return qobject_cast<places::AutocompleteResultsController*>(map->presentedViewController());
    }

    // Taps the map's search button; the search once it has come to rest over the map.
    places::AutocompleteResultsController* openSearch()
    {
        touch->advance(1s);
        touch->tap(centreInWindow(map->searchButton()));
        const bool atRest = testsupport::waitUntil(
            [&] { return search() && search()->view()->isVisible() && kit::frameIn(search()->view(), window.get()).top() == 0; },
            3s);
        return atRest ? search() : nullptr;
    }

    std::unique_ptr<kit::Window> window;
    std::unique_ptr<app::SceneDelegate> scene;
    app::ExploreMapVC* map = nullptr;
    std::unique_ptr<TouchDriver> touch;
    QByteArray places;
};

TEST_F(SearchAppTest, TheSearchOpensFocusedInTheSafeAreaWithTypedTextWhiteOnADarkBar)
{
    places::AutocompleteResultsController* shown = openSearch();
    ASSERT_NE(shown, nullptr);
    QLineEdit* field = shown->searchField();
    EXPECT_EQ(QApplication::focusWidget(), field) << "the field takes the keyboard at once";
    typeIntoWindow(window.get(), QStringLiteral("pa"));
    EXPECT_EQ(field->text(), "pa");
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown->predictions().size() == 3; }, 10s));
    const QRectF fieldFrame = kit::frameIn(field, window.get());
    const QRectF cancelFrame = kit::frameIn(shown->cancelButton(), window.get());
    EXPECT_GE(fieldFrame.top(), window->safeAreaInsets().top()) << "the bar sits inside the safe area";
    EXPECT_GT(cancelFrame.left(), fieldFrame.right()) << "Cancel is beside the field";

    testsupport::spin(200ms);
    window->runLayoutPass();
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testsupport::outputDir()).filePath("app-search-phone.png")));
    const qreal ratio = shot.devicePixelRatio();
    auto pixels = [&](const QRectF& area) {
        std::vector<QColor> colours;
        const QRect rect = QRectF(area.topLeft() * ratio, area.size() * ratio).toRect();
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                colours.push_back(shot.pixelColor(x, y));
        return colours;
    };
    auto anyWhite = [&](const QRectF& area) {
        const auto colours = pixels(area);
        return std::ranges::any_of(colours, [](const QColor& c) { return uitest::near(c, Qt::white, 30); });
    };
    // The typed "pa" at the field's start is drawn in white...
    const QRectF typed(fieldFrame.left() + 4, fieldFrame.top() + 4, 40, fieldFrame.height() - 8);
    EXPECT_TRUE(anyWhite(typed)) << "the typed text";
    // ...on a field that lets the dark backdrop show: its middle, clear of text and the clear
    // button, is dark.
    const QRectF middle(fieldFrame.center().x() - 20, fieldFrame.top() + 6, 40, fieldFrame.height() - 12);
    for (const QColor& colour : pixels(middle))
        ASSERT_LT(luminance(colour), 128) << "the field shows " << colour.name().toStdString();
    EXPECT_TRUE(anyWhite(cancelFrame)) << "Cancel in white";
    // The rows of the results: white text over the dimmed map.
    QListWidget* list = shown->view()->findChild<QListWidget*>();
    const QRectF firstRow =
        QRectF(list->visualItemRect(list->item(0))).translated(kit::frameIn(list->viewport(), window.get()).topLeft());
    EXPECT_TRUE(anyWhite(firstRow)) << "the first prediction";
}

TEST_F(SearchAppTest, EscABackgroundTapOrCancelLeaveTheSearchAndTheMapWhereItWas)
{
    enum class Way { escape, backgroundTap, cancel };
    struct Case {
        const char* name;
        Way way;
        bool placesReachable;
    };
    const Case cases[] = {
        {"Esc", Way::escape, true},
        {"a tap on the background under the rows", Way::backgroundTap, true},
        {"Cancel", Way::cancel, true},
        {"Esc, the place search unreachable", Way::escape, false},
        {"a tap on the background, the place search unreachable", Way::backgroundTap, false},
    };
    for (const Case& c : cases) {
        qputenv("YESTERMAP_PLACES_URL", c.placesReachable ? places : unreachableAddress());
        // A failure toast of the case before lies over the search button until it has gone.
        ASSERT_TRUE(testsupport::waitUntil([&] { return uitest::banners(window.get()).isEmpty(); }, 10s)) << c.name;
        const map::CameraState before = map->map()->cameraState();
        places::AutocompleteResultsController* shown = openSearch();
        ASSERT_NE(shown, nullptr) << c.name;
        const QPointer<places::AutocompleteResultsController> open(shown);
        typeIntoWindow(window.get(), QStringLiteral("pa"));
        if (c.placesReachable) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return shown->predictions().size() == 3; }, 10s)) << c.name;
        } else {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !uitest::banners(window.get()).isEmpty(); }, 10s))
                << c.name << ": the failure toast";
            EXPECT_TRUE(shown->predictions().isEmpty()) << c.name;
        }
        touch->advance(1s);
        switch (c.way) {
        case Way::escape:
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            break;
        case Way::backgroundTap:
            touch->tap(QPointF(window->width() / 2.0, window->height() - 150));
            break;
        case Way::cancel:
            touch->tap(centreInWindow(shown->cancelButton()));
            break;
        }
        EXPECT_TRUE(testsupport::waitUntil([&] { return map->presentedViewController() == nullptr; }, 3s)) << c.name;
        EXPECT_TRUE(testsupport::waitUntil([&] { return open.isNull(); }, 3s)) << c.name << ": released";
        testsupport::spin(300ms);
        EXPECT_TRUE(sameCamera(map->map()->cameraState(), before)) << c.name << ": the camera moved";
    }
}

} // namespace
