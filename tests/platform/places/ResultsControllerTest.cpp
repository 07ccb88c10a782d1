/*
 * Drives the autocomplete results controller against a running places backend with real key, mouse
 * and touch input, and checks what reaches its delegate, how its rows render and how a presented
 * search lays out and is dismissed. The fixture builds one controller per open() call, with a
 * recording delegate that every case shares. Before any row is located or hit, it waits until the
 * list matches the controller's predictions. Later tests wrap the controller in a phone-sized
 * window whose root controller presents it, so safe areas, focus and dismissal run as they do in
 * an app.
 */
#include "PlacesBackend.h"
#include "TouchDriver.h"

#include "kit/Button.h"
#include "kit/View.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"
#include "places/AutocompleteResultsController.h"
#include "places/PlacesClient.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointingDevice>
#include <QTest>

using namespace places;
using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// Collects every pick and every failure the controller reports, in arrival order, so tests can
// wait until a list is non-empty and then inspect its first entry.
class RecordingDelegate final : public AutocompleteResultsDelegate {
public:
    void didAutocomplete(AutocompleteResultsController*, const Place& place) override { picked.append(place); }
    void didFailAutocomplete(AutocompleteResultsController*, const base::Error& error) override { failures.append(error); }

    QList<Place> picked;
    QList<base::Error> failures;
};

class ResultsControllerTest : public ::testing::Test {
protected:
    // Every test talks to the backend process, so the suite stops at once, with the process's
    // error text, when it is not running.
    static void SetUpTestSuite() { ASSERT_TRUE(PlacesBackend::process().isRunning()) << PlacesBackend::process().errorString().toStdString(); }

    // Replacing the unique_ptr destroys the previous controller, so each call starts from an
    // empty, focused search field at a fixed 390 by 420 size; passing another key changes the
    // configuration the client is built from.
    void open(const QString& key = QString::fromLatin1(PlacesBackend::kKey))
    {
        controller = std::make_unique<AutocompleteResultsController>(std::make_shared<PlacesClient>(PlacesBackend::configuration(key)), 1ms);
        controller->setDelegate(delegate);
        controller->view()->resize(390, 420);
        controller->view()->show();
        controller->searchField()->setFocus();
    }

    // findChild returns the first list widget under the controller's view, or null when there is
    // none.
    QListWidget* list() const { return controller->view()->findChild<QListWidget*>(); }

    // Types `text` key by key into the search field and waits for predictions that include `placeId`.
    bool typeAndWaitFor(const QString& text, const QString& placeId)
    {
        QTest::keyClicks(controller->searchField(), text);
        // Requiring the row count to equal the number of predictions keeps callers from reading
        // row rectangles before the list has caught up with the latest predictions; returns false
        // after 10 seconds.
        return testsupport::waitUntil(
            [&] {
                const auto& shown = controller->predictions();
                return list()->count() == shown.size()
                    && std::ranges::any_of(shown, [&](const Prediction& p) { return p.placeId == placeId; });
            },
            10s);
    }

    // Returns the index of `placeId` in the current predictions, or -1 when it is absent; callers
    // use it only after typeAndWaitFor has seen the id.
    int rowOf(const QString& placeId) const
    {
        const auto& shown = controller->predictions();
        for (int row = 0; row < shown.size(); ++row) {
            if (shown[row].placeId == placeId)
                return row;
        }
        return -1;
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::unique_ptr<AutocompleteResultsController> controller;
};

TEST_F(ResultsControllerTest, APredictionPickedByMouseOrTouchReachesTheDelegate)
{
    enum class Input { mouse, touch };
    struct Case {
        const char* name;
        Input input;
        const char* typed;
        const char* placeId;
        const char* expectedName;
        bool hasViewport; // without one, the map centres on the coordinate
    };
    const Case cases[] = {
        {"mouse click", Input::mouse, "pal", "sample-palace-square", "Palace Square", false},
        {"finger tap", Input::touch, "red", "sample-red-square", "Red Square", true},
    };
    // Static, so the touch device is created once rather than once per case.
    static QPointingDevice* touchscreen = QTest::createTouchDevice();
    for (const Case& c : cases) {
        // Only the picks are reset here; open() then replaces the controller so each case types
        // into a fresh field.
        delegate->picked.clear();
        open();
        ASSERT_TRUE(typeAndWaitFor(c.typed, c.placeId)) << c.name;
        const int row = rowOf(c.placeId);
        // The row's centre in viewport coordinates, where both the mouse and the touch events are
        // delivered.
        const QPoint point = list()->visualItemRect(list()->item(row)).center();
        if (c.input == Input::mouse) {
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, point);
        } else {
            // A press and a release at the same point with touch id 0 make a tap with no movement.
            QTest::touchEvent(list()->viewport(), touchscreen).press(0, point);
            QTest::touchEvent(list()->viewport(), touchscreen).release(0, point);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->picked.isEmpty(); }, 10s)) << c.name;
        EXPECT_EQ(delegate->picked.first().placeId, c.placeId) << c.name;
        EXPECT_EQ(delegate->picked.first().name, c.expectedName) << c.name;
        EXPECT_EQ(delegate->picked.first().viewport.has_value(), c.hasViewport) << c.name;
        EXPECT_TRUE(delegate->failures.isEmpty()) << c.name;
    }
}

TEST_F(ResultsControllerTest, ArrowKeysAndReturnPickAPrediction)
{
    open();
    ASSERT_TRUE(typeAndWaitFor("fij", "sample-fiji"));
    // The Down and Up checks below refer to this row, so the test requires the fiji prediction to
    // come first.
    ASSERT_EQ(rowOf("sample-fiji"), 0);
    QTest::keyClick(controller->searchField(), Qt::Key_Down);
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(controller->searchField(), Qt::Key_Up);
    // Up on the first row neither moves the marking back to the field nor wraps it to the last
    // row.
    EXPECT_EQ(list()->currentRow(), 0) << "the first row stays marked";
    QTest::keyClick(controller->searchField(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->picked.isEmpty(); }, 10s));
    const Place& fiji = delegate->picked.first();
    ASSERT_TRUE(fiji.viewport.has_value());
    // The low longitude 176.8 lies east of the high longitude -178.2, so the box spans the 180°
    // meridian.
    EXPECT_TRUE(fiji.viewport->crossesAntimeridian());
    EXPECT_EQ(fiji.viewport->low, (Coordinate{-21.0, 176.8}));
    EXPECT_EQ(fiji.viewport->high, (Coordinate{-12.4, -178.2}));
}

TEST_F(ResultsControllerTest, AFailureReachesTheDelegateAndTheSearchStaysOpen)
{
    // With this key the backend rejects the request, and the failure reaches the delegate.
    open("wrong-key-Zk81pQ");
    QTest::keyClicks(controller->searchField(), "pa");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->failures.isEmpty(); }, 10s));
    // The description must equal the backend's message text exactly.
    EXPECT_EQ(delegate->failures.first().localizedDescription(), "API key not valid. Please pass a valid API key.");
    EXPECT_TRUE(controller->view()->isVisible());
    EXPECT_EQ(controller->searchField()->text(), "pa");
    EXPECT_TRUE(delegate->picked.isEmpty());
}

// The colours the map screen gives the search, over a picture of the map.
TEST_F(ResultsControllerTest, PictureOfTheResultsInTheMapScreensColours)
{
    const QColor yellow("#DECD71");
    const QColor map("#7FA7C9");
    open();
    auto* root = static_cast<kit::View*>(controller->view());
    // A 70 % opaque dark background; its blend with the map colour is computed below.
    QColor nearBlack("#181E24");
    nearBlack.setAlphaF(0.7f);
    root->setBackgroundColor(nearBlack);
    controller->setTableCellBackgroundColor(Qt::transparent);
    controller->setPrimaryTextColor(Qt::white);
    controller->setSecondaryTextColor(Qt::white);
    controller->setPrimaryTextHighlightColor(yellow);
    controller->setTableCellSeparatorColor(Qt::white);
    QPalette field = controller->searchField()->palette();
    field.setColor(QPalette::Base, Qt::transparent);
    field.setColor(QPalette::Text, Qt::white);
    controller->searchField()->setPalette(field);
    ASSERT_TRUE(typeAndWaitFor("pa", "sample-paris"));

    // Rendering at twice the logical size: with the device pixel ratio set, painting uses logical
    // coordinates while pixel reads use device pixels, so a 390 by 420 view gives a 780 by 840
    // image.
    const qreal scale = 2;
    QImage image((QSizeF(root->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // Filled with the map colour first, so translucent parts of the view composite over it as they
    // would over the map.
    image.fill(map);
    root->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The picture is saved for people to look at; the checks below read the image in memory.
    const QString path = QDir(testsupport::outputDir()).filePath("places-results-controller.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    // Alpha is ignored, and each channel may differ by up to 6 of 255 to absorb antialiasing and
    // rounding.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
    };
    // Takes a logical point and scales it to the device pixel it falls on.
    const auto pixel = [&](QPointF point) { return image.pixelColor((point * scale).toPoint()); };
    // Scans every device pixel of a logical rectangle, bounds included, and stops at the first
    // pixel that satisfies `wanted`.
    const auto anyPixel = [&](QRectF rect, const std::function<bool(QColor)>& wanted) {
        const QRect pixels = QRectF(rect.topLeft() * scale, rect.size() * scale).toRect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (wanted(image.pixelColor(x, y)))
                    return true;
            }
        }
        return false;
    };

    // Shifts the row's rectangle by the list's offset within the root, giving logical image
    // coordinates because the root was rendered at the origin.
    const QRect firstRow = list()->visualItemRect(list()->item(0)).translated(list()->mapTo(root, QPoint()));
    // Source-over of the 0.7-alpha background onto the map: each channel is 0.7 × background + 0.3
    // × map, so red is 0.7 × 24 + 0.3 × 127 ≈ 55 of 255.
    const QColor overMap = QColor::fromRgbF(0.7f * nearBlack.redF() + 0.3f * map.redF(), 0.7f * nearBlack.greenF() + 0.3f * map.greenF(),
                                            0.7f * nearBlack.blueF() + 0.3f * map.blueF());
    // Clear cells show the dimmed map through them.
    EXPECT_TRUE(near(pixel(QPointF(firstRow.right() - 4, firstRow.top() + 4)), overMap)) << "cell background";
    // "Pa" of "Palace Square" in yellow, the rest of it in white.
    const QRectF primary(firstRow.left() + 16, firstRow.top(), firstRow.width() / 2.0, firstRow.height() / 2.0);
    EXPECT_TRUE(anyPixel(primary, [&](QColor c) { return near(c, yellow); })) << "highlighted part";
    EXPECT_TRUE(anyPixel(primary, [&](QColor c) { return near(c, Qt::white); })) << "primary text";
    // The lower half of the same span, ending 2 points above the row's bottom edge.
    const QRectF secondary(firstRow.left() + 16, firstRow.center().y(), firstRow.width() / 2.0, firstRow.height() / 2.0 - 2);
    EXPECT_TRUE(anyPixel(secondary, [&](QColor c) { return near(c, Qt::white); })) << "secondary text";
    EXPECT_FALSE(anyPixel(secondary, [&](QColor c) { return near(c, yellow); })) << "the secondary text is not highlighted";
    // The separator: a white line under the row, from the text's inset on.
    EXPECT_TRUE(near(pixel(QPointF(firstRow.center().x(), firstRow.bottom() + 0.5)), Qt::white)) << "separator";
    // At x = 4 the line must be absent, so the separator starts at an inset and not at the left
    // edge.
    EXPECT_FALSE(near(pixel(QPointF(4, firstRow.bottom() + 0.5)), Qt::white)) << "separator inset";
}


// Keys typed on the keyboard: they go to the window's focus widget, as a person's do.
void typeIntoWindow(QWidget* window, const QString& text)
{
    // Each character goes to the window handle, so Qt routes it to the focus widget; toLatin1
    // yields 0 for characters outside Latin-1, so only Latin-1 text arrives as given.
    for (const QChar character : text)
        QTest::keyClick(window->windowHandle(), character.toLatin1());
}

// The centre of the view's own rectangle, mapped into its window's coordinates, where TouchDriver
// taps land.
QPointF centreInWindow(const QWidget* view) { return TouchDriver::inWindow(view, QRectF(view->rect()).center()); }

// A phone-sized key window whose root screen presents the search, as an app does.
class PresentedSearch {
public:
    // The window is made key and active before the search is presented without animation, so focus
    // and input reach the presented controller; the client always uses the default configuration,
    // unlike open().
    PresentedSearch(const std::shared_ptr<AutocompleteResultsDelegate>& delegate, const QMarginsF& safeArea)
    {
        m_window.resize(390, 844);
        m_window.setSafeAreaInsets(safeArea);
        m_window.setRootViewController(&m_host);
        m_window.makeKeyAndVisible();
        m_window.activateWindow();
        search = new AutocompleteResultsController(std::make_shared<PlacesClient>(PlacesBackend::configuration()), 1ms);
        search->setDelegate(delegate);
        m_host.present(search, false);
    }
    // Runs before the members are destroyed, so the window drops its root controller while m_host
    // still exists.
    ~PresentedSearch() { m_window.setRootViewController(nullptr); }

    // The window must be active to receive key and touch input, and the host must be presenting
    // this very search.
    bool shown() { return QTest::qWaitForWindowActive(&m_window) && m_host.presentedViewController() == search.data(); }
    bool dismissed() const { return m_host.presentedViewController() == nullptr; }
    kit::Window& window() { return m_window; }
    QListWidget* list() const { return search->view()->findChild<QListWidget*>(); }

    // A QPointer turns null once the controller is deleted, which is how tests check that
    // dismissal releases it.
    QPointer<AutocompleteResultsController> search;

private:
    kit::Window m_window;
    kit::ViewController m_host;
};

TEST_F(ResultsControllerTest, APresentedSearchIsLeftByCancelEscOrATapBesideTheRowsWithoutAPick)
{
    enum class Way { cancelTap, cancelClick, escape, tapAboveTheBar, tapUnderTheRows, clickUnderTheRows, fingerUnderTheRows };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"Cancel tapped", Way::cancelTap},
        {"Cancel clicked", Way::cancelClick},
        {"Esc", Way::escape},
        {"a tap on the background above the bar", Way::tapAboveTheBar},
        {"a tap on the background under the rows", Way::tapUnderTheRows},
        {"a click on the background under the rows", Way::clickUnderTheRows},
        {"a finger on the background under the rows", Way::fingerUnderTheRows},
    };
    for (const Case& c : cases) {
        delegate->picked.clear();
        // Phone insets: 47 points at the top and 34 at the bottom.
        PresentedSearch presented(delegate, QMarginsF(0, 47, 0, 34));
        ASSERT_TRUE(presented.shown()) << c.name;
        typeIntoWindow(&presented.window(), QStringLiteral("pa"));
        // Waiting for all three rows fixes where the last row, and so the spot under it, lies.
        ASSERT_TRUE(testsupport::waitUntil([&] { return presented.list()->count() == 3; }, 10s)) << c.name;
        TouchDriver touch(&presented.window());
        QListWidget* list = presented.list();
        const QRect lastRow = list->visualItemRect(list->item(list->count() - 1));
        // A point 60 points below the last row's bottom, on no row, converted to window
        // coordinates for the touch driver.
        const QPointF underTheRows = TouchDriver::inWindow(list->viewport(), QPointF(lastRow.center().x(), lastRow.bottom() + 60));
        switch (c.way) {
        case Way::cancelTap:
            touch.tap(centreInWindow(presented.search->cancelButton()));
            break;
        case Way::cancelClick:
            QTest::mouseClick(presented.search->cancelButton(), Qt::LeftButton);
            break;
        case Way::escape:
            QTest::keyClick(presented.window().windowHandle(), Qt::Key_Escape);
            break;
        case Way::tapAboveTheBar:
            // (200, 20) lies within the 47-point top inset, above the search bar.
            touch.tap(QPointF(200, 20));
            break;
        case Way::tapUnderTheRows:
            touch.tap(underTheRows);
            break;
        case Way::clickUnderTheRows:
            // The mouse variant maps the same window point back into the viewport's coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->viewport()->mapFrom(&presented.window(), underTheRows.toPoint()));
            break;
        case Way::fingerUnderTheRows:
            // Separate finger-down and finger-up calls at one point, instead of the driver's tap
            // helper.
            touch.fingerDown(0, underTheRows.toPoint());
            touch.fingerUp(0, underTheRows.toPoint());
            break;
        }
        // Dismissal must finish within 2 seconds, and then the controller must be deleted so the
        // QPointer reads null.
        EXPECT_TRUE(testsupport::waitUntil([&] { return presented.dismissed(); }, 2s)) << c.name;
        EXPECT_TRUE(testsupport::waitUntil([&] { return presented.search.isNull(); }, 2s)) << c.name << ": released";
        EXPECT_TRUE(delegate->picked.isEmpty()) << c.name;
    }
}

TEST_F(ResultsControllerTest, TapsOnTheBarAndTheRowsKeepThePresentedSearchOpen)
{
    PresentedSearch presented(delegate, QMarginsF(0, 47, 0, 34));
    ASSERT_TRUE(presented.shown());
    typeIntoWindow(&presented.window(), QStringLiteral("red"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return presented.list()->count() == 1; }, 10s));
    TouchDriver touch(&presented.window());
    // A tap on the field must not dismiss; the driver's clock then moves on one second before the
    // row is tapped.
    touch.tap(centreInWindow(presented.search->searchField()));
    touch.advance(1s);
    QListWidget* list = presented.list();
    touch.tap(TouchDriver::inWindow(list->viewport(), QRectF(list->visualItemRect(list->item(0))).center()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->picked.isEmpty(); }, 10s)) << "the row was picked";
    EXPECT_EQ(delegate->picked.first().placeId, "sample-red-square");
    // Gives any dismissal that the pick might trigger 400 ms to happen before checking that none
    // did.
    testsupport::spin(400ms);
    EXPECT_FALSE(presented.dismissed()) << "picking is the delegate's to end";
}

TEST_F(ResultsControllerTest, TheBarSitsInTheSafeAreaWithCancelBesideTheFieldWhichHasTheFocus)
{
    struct Case {
        const char* name;
        QMarginsF safeArea;
    };
    const Case cases[] = {
        {"phone insets", QMarginsF(0, 47, 0, 34)},
        {"tablet insets", QMarginsF(0, 24, 0, 20)},
        {"side insets", QMarginsF(44, 0, 44, 21)},
    };
    for (const Case& c : cases) {
        PresentedSearch presented(delegate, c.safeArea);
        ASSERT_TRUE(presented.shown()) << c.name;
        QWidget* root = presented.search->view();
        // Forces pending layout so the frames read below are final.
        kit::layoutIfNeeded(root);
        // Every frame is expressed in the root view's coordinates.
        const auto frame = [&](QWidget* view) { return kit::frameIn(view, root); };
        const QRectF field = frame(presented.search->searchField());
        const QRectF cancel = frame(presented.search->cancelButton());
        // With phone insets the field's top is 47 + 8 = 55; with side insets its left is 44 + 8 =
        // 52, and Cancel ends 52 points short of the root's right edge.
        EXPECT_EQ(field.top(), c.safeArea.top() + 8) << c.name;
        EXPECT_EQ(field.left(), c.safeArea.left() + 8) << c.name;
        EXPECT_EQ(cancel.right(), root->width() - c.safeArea.right() - 8) << c.name;
        EXPECT_EQ(cancel.left(), field.right() + 8) << c.name;
        EXPECT_EQ(cancel.center().y(), field.center().y()) << c.name;
        EXPECT_GE(cancel.width(), presented.search->cancelButton()->sizeHint().width()) << c.name;
        EXPECT_EQ(presented.search->cancelButton()->title(), "Cancel") << c.name;
        // The list ends at the bottom safe-area inset, not at the window's edge.
        EXPECT_EQ(frame(presented.list()).bottom(), root->height() - c.safeArea.bottom()) << c.name;

        // Typing goes to the field at once.
        EXPECT_EQ(QApplication::focusWidget(), presented.search->searchField()) << c.name;
        typeIntoWindow(&presented.window(), QStringLiteral("fij"));
        EXPECT_EQ(presented.search->searchField()->text(), "fij") << c.name;
    }
}

} // namespace
