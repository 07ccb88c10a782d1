/*
 * Drives the subscription photos screen in a real window and navigation stack and checks its
 * layout, taps, empty state, drawn pixels and left bar button. Screen builds the setup: a loopback
 * server with coloured JPEG previews (one missing, one an HTML page), a fake router that records
 * routes, a dark navigation controller with the screen pushed over a placeholder root, and a view
 * model made from the fixture subscription. Tests read cell frames in window coordinates and grab
 * the window to sample pixels, saving the pictures to the test output folder.
 */
#include "SubscriptionsPhotosFixtures.h"

#include "LoopbackServer.h"
#include "TestImages.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/Navigation/DarkBarAppearance.h"
#include "app/Scenes/Favorites/FavoritesPhotoCell.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosVC.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosViewModelImpl.h"

#include "images/ImageManager.h"
#include "kit/CollectionView.h"
#include "kit/DeviceProfile.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"
#include "navigation/Animations.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "navigation/NavigationItem.h"
#include "ui/Colors.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using app::SubscriptionsPhotosVC;
using kit::IndexPath;
using kittest::TouchDriver;

namespace {

// The preview colour of each photo the server has a picture for.
const std::map<qint64, QColor> kPreviewColours = {
    {1, QColor(0x2e, 0x86, 0xde)}, {2, QColor(0x27, 0xae, 0x60)}, {3, QColor(0xf3, 0x9c, 0x12)},
    {4, QColor(0x8e, 0x44, 0xad)}, {6, QColor(0xc0, 0x39, 0x2b)},
};
// Photo 5's preview is missing (404) and photo 7's is a page, not a picture.
constexpr qint64 kNotAPicture = 7;

// Deliveries of 2 and 3 photos, and a third of 2 whose previews both fail or succeed differently.
const std::vector<apptest::Delivery> kDeliveries = {{1'700'000'200, {1, 2}}, {1'700'000'100, {3, 4, 5}},
                                                    {1'700'000'300, {6, 7}}};

// The screen pushed onto a dark navigation stack in a key window of `profile`, as the subscriptions
// flow shows it, with its previews served from 127.0.0.1.
struct Screen {
    // Members are destroyed in reverse order, so the server outlives the window and the navigation
    // stack whose cells load from it.
    testsupport::LoopbackServer server;
    std::shared_ptr<apptest::FakeRouter> router = std::make_shared<apptest::FakeRouter>();
    std::unique_ptr<kit::Window> window;
    std::unique_ptr<nav::NavigationController> navigation;
    QPointer<SubscriptionsPhotosVC> screen;

    explicit Screen(const kit::DeviceProfile& profile, const std::vector<apptest::Delivery>& deliveries = kDeliveries)
    {
        // Test mode moves the standard locations to test folders, so clearing the disk cache
        // touches only test data; both caches are emptied so no preview from an earlier Screen
        // shows before the server is asked.
        QStandardPaths::setTestModeEnabled(true);
        images::ImageManager::shared().clearMemoryCache();
        images::ImageManager::shared().clearDiskCache();
        for (const auto& [id, colour] : kPreviewColours)
            server.route(QStringLiteral("/_p/h/%1.jpg").arg(id),
                         {.contentType = "image/jpeg", .body = testimages::encoded({300, 200}, colour, "JPEG")});
        // Photo 5's path has no route at all, so it fails as missing, while photo 7's answers with
        // a page that is not an image.
        server.route(QStringLiteral("/_p/h/%1.jpg").arg(kNotAPicture),
                     {.contentType = "text/html", .body = "<html>no picture</html>"});

        nav::setAnimationsEnabled(false);
        // The window takes its size from the current profile when made, so the profile is swapped
        // in only for its construction and then restored.
        const kit::DeviceProfile previous = kit::DeviceProfile::current();
        kit::DeviceProfile::setCurrent(profile);
        window = std::make_unique<kit::Window>();
        kit::DeviceProfile::setCurrent(previous);
        window->setInterfaceStyle(kit::InterfaceStyle::dark);

        // A plain root controller puts the screen second on the stack, so the bar has a back
        // button, as in the subscriptions flow.
        navigation = std::make_unique<nav::NavigationController>(new kit::ViewController());
        app::applyDarkBarAppearance(*navigation->navigationBar(), QColor(Qt::white));
        auto viewModel = std::make_shared<app::SubscriptionsPhotosViewModelImpl>(
            app::MainRouter(router), apptest::subscriptionWith(deliveries, server.baseAddress()));
        screen = new SubscriptionsPhotosVC(viewModel);
        navigation->pushViewController(screen, false);
        window->setRootViewController(navigation.get());
        window->makeKeyAndVisible();
        settle();
    }
    ~Screen()
    {
        window->setRootViewController(nullptr);
        navigation.reset();
        nav::setAnimationsEnabled(true);
    }

    // Lets the posted snapshot arrive and the layout run.
    void settle()
    {
        // 50 ms lets the posted snapshot arrive; then, unless it holds no items, up to 2 s for the
        // first visible cells, and 400 ms so their fade-in ends before pixels are read.
        testsupport::spin(50ms);
        kit::layoutIfNeeded(window.get());
        const bool empty = screen->viewModel().snapshot().value().numberOfItems() == 0;
        testsupport::waitUntil([&] { return empty || !grid()->visibleCells().empty(); }, 2s);
        testsupport::spin(400ms); // the cells fade in
    }

    kit::CollectionView* grid() const { return screen->collectionView(); }
    app::FavoritesPhotoCell* cell(const IndexPath& path) const
    {
        return static_cast<app::FavoritesPhotoCell*>(grid()->cellForItem(path));
    }
    QRectF frameInWindow(const IndexPath& path) const { return kit::frameIn(cell(path), window.get()); }
};

kit::DeviceProfile profileOfWidth(kit::Idiom idiom, int width)
{
    kit::DeviceProfile profile = idiom == kit::Idiom::phone ? kit::DeviceProfile::phone() : kit::DeviceProfile::tablet();
    profile.windowSize.setWidth(width);
    return profile;
}

TEST(SubscriptionsPhotosVCTest, ThreeSquareColumnsOnEveryDevice)
{
    struct Case {
        const char* name;
        kit::Idiom idiom;
        int width;
        qreal side;
    };
    // Three columns with 16-point insets and gaps: side = (width - 64) / 3, so about 103.67 on a
    // 375 phone and exactly 320 on a 1024 tablet.
    const Case cases[] = {
        {"phone 375", kit::Idiom::phone, 375, (375.0 - 64) / 3},
        {"phone 390", kit::Idiom::phone, 390, (390.0 - 64) / 3},
        {"tablet 1024", kit::Idiom::tablet, 1024, 320},
    };
    for (const Case& c : cases) {
        Screen s(profileOfWidth(c.idiom, c.width), {{100, {1, 2, 3, 4, 5, 6}}});
        ASSERT_EQ(s.grid()->width(), c.width) << c.name;
        const std::optional<QSizeF> size = s.screen->sizeForItem(s.grid(), nullptr, {0, 0});
        ASSERT_TRUE(size) << c.name;
        EXPECT_DOUBLE_EQ(size->width(), c.side) << c.name;
        EXPECT_DOUBLE_EQ(size->height(), c.side) << c.name;
        EXPECT_EQ(s.screen->insetForSection(s.grid(), nullptr, 0), QMarginsF(16, 16, 16, 0)) << c.name;
        EXPECT_EQ(s.screen->minimumLineSpacing(s.grid(), nullptr, 0), 16) << c.name;
        EXPECT_EQ(s.screen->minimumInteritemSpacing(s.grid(), nullptr, 0), 16) << c.name;

        // Laid out: three items a row, the fourth starting the next row at the leading inset.
        const QRectF first = s.grid()->cellForItem({0, 0})->geometry();
        const QRectF third = s.grid()->cellForItem({0, 2})->geometry();
        const QRectF fourth = s.grid()->cellForItem({0, 3})->geometry();
        EXPECT_NEAR(first.left(), 16, 1) << c.name;
        EXPECT_NEAR(third.top(), first.top(), 1) << c.name;
        EXPECT_NEAR(third.right(), c.width - 16, 1) << c.name;
        EXPECT_NEAR(fourth.left(), 16, 1) << c.name;
        EXPECT_NEAR(fourth.top(), first.bottom() + 16, 1) << c.name;
    }
}

TEST(SubscriptionsPhotosVCTest, EachDeliveryStartsOnANewRowUnderTheTitle)
{
    Screen s(kit::DeviceProfile::phone());
    EXPECT_EQ(nav::navigationItem(s.screen)->title(), QStringLiteral("Test area"));
    EXPECT_TRUE(s.navigation->navigationBar()->showsLargeTitle());
    // Sections follow the deliveries in the order given, 2, 3 and 2 items, not sorted by their
    // times 200, 100 and 300.
    ASSERT_EQ(s.grid()->numberOfSections(), 3);
    EXPECT_EQ(s.grid()->numberOfItems(0), 2);
    EXPECT_EQ(s.grid()->numberOfItems(1), 3);
    EXPECT_EQ(s.grid()->numberOfItems(2), 2);

    const QRectF lastOfFirst = s.frameInWindow({0, 1});
    const QRectF firstOfSecond = s.frameInWindow({1, 0});
    // The first delivery leaves its row one cell short, yet the second starts again at the left
    // inset, one line gap lower.
    EXPECT_NEAR(firstOfSecond.left(), 16, 1) << "a delivery begins a row of its own";
    EXPECT_NEAR(firstOfSecond.top(), lastOfFirst.bottom() + 16, 1);
    EXPECT_GE(s.frameInWindow({0, 0}).top(), kit::frameIn(s.navigation->navigationBar(), s.window.get()).bottom());
}

TEST(SubscriptionsPhotosVCTest, ATapByMouseOrFingerOpensTheGalleryOnAllPhotos)
{
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "mouse");
        Screen s(kit::DeviceProfile::phone());
        TouchDriver touch(s.window.get());
        // The first cell of the second delivery, which holds photo 3.
        const QPointF point = s.frameInWindow({1, 0}).center();
        if (finger) {
            touch.fingerDown(1, point.toPoint());
            touch.fingerUp(1, point.toPoint());
        } else {
            touch.tap(point);
        }
        testsupport::spin(50ms);

        ASSERT_EQ(s.router->triggered.size(), 1u);
        const auto& [route, animated] = s.router->triggered.front();
        EXPECT_TRUE(animated);
        const auto* gallery = std::get_if<app::route::Gallery>(&route);
        ASSERT_NE(gallery, nullptr) << "route " << route.index();
        EXPECT_EQ(gallery->photo.id, 3);
        EXPECT_FALSE(gallery->shouldSortByShown);
        std::vector<qint64> ids;
        for (const core::Photo& photo : gallery->list)
            ids.push_back(photo.id);
        // The gallery gets the photos of all deliveries flattened in section order, not only the
        // tapped delivery's, and is told not to sort them.
        EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7}));
    }
}

TEST(SubscriptionsPhotosVCTest, ASubscriptionWithoutDeliveriesShowsAnEmptyGrid)
{
    Screen s(kit::DeviceProfile::phone(), {});
    EXPECT_EQ(s.grid()->numberOfSections(), 0);
    EXPECT_TRUE(s.grid()->visibleCells().empty());
    TouchDriver(s.window.get()).tap(QPointF(100, 300));
    testsupport::spin(50ms);
    EXPECT_TRUE(s.router->triggered.empty());
}

QColor pixelAt(const QImage& frame, QPointF point)
{
    // Frames are in points; multiplying by the device pixel ratio finds the pixel in a scaled
    // grab.
    return frame.pixelColor((point * frame.devicePixelRatio()).toPoint());
}

TEST(SubscriptionsPhotosVCTest, PictureOfThePhoneScreenWithPreviewsThatFail)
{
    Screen s(kit::DeviceProfile::phone());
    const std::vector<std::pair<IndexPath, qint64>> shown = {{{0, 0}, 1}, {{0, 1}, 2}, {{1, 0}, 3},
                                                             {{1, 1}, 4}, {{1, 2}, 5}, {{2, 0}, 6}, {{2, 1}, 7}};
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const auto& [path, id] : shown)
            if (kPreviewColours.contains(id) && !s.cell(path)->imageView()->image())
                return false;
        return true;
    })) << "the previews did not arrive";
    // The wait above ends once the good previews are in; 300 ms more let the 404 and the HTML
    // answer finish too.
    testsupport::spin(300ms); // the failed loads have ended too

    const QImage frame = s.window->grab().toImage();
    ASSERT_TRUE(frame.save(QDir(testsupport::outputDir()).filePath("subscription-photos-phone.png")));

    for (const auto& [path, id] : shown) {
        // The lower-right part of a preview (its top-left quarter is white).
        const QRectF cell = s.frameInWindow(path);
        // At 80% of width and height the spot lies in the coloured part of a preview; a cell
        // without one shows nearBlack there.
        const QPointF spot = cell.topLeft() + QPointF(cell.width() * 0.8, cell.height() * 0.8);
        const QColor expected = kPreviewColours.contains(id) ? kPreviewColours.at(id) : ui::Colors::nearBlack();
        EXPECT_TRUE(uitest::near(pixelAt(frame, spot), expected, 12))
            << "photo " << id << " shows " << pixelAt(frame, spot).name().toStdString();
        EXPECT_FALSE(s.cell(path)->imageView()->image() && !kPreviewColours.contains(id))
            << "photo " << id << " shows a picture it has not got";
    }
    // The gaps between previews and between deliveries show the screen's background.
    const QRectF first = s.frameInWindow({0, 0});
    const QRectF second = s.frameInWindow({0, 1});
    const QRectF nextDelivery = s.frameInWindow({1, 0});
    // Between two cells of a row, between the first delivery and the next, and 20 points from the
    // right edge, where the two-photo first row has no third cell.
    const QPointF gaps[] = {{(first.right() + second.left()) / 2, first.center().y()},
                            {first.center().x(), (first.bottom() + nextDelivery.top()) / 2},
                            {s.window->width() - 20.0, first.center().y()}};
    for (const QPointF& gap : gaps)
        EXPECT_TRUE(uitest::near(pixelAt(frame, gap), ui::Colors::nearBlack(), 3))
            << "gap at " << gap.x() << "," << gap.y() << " shows " << pixelAt(frame, gap).name().toStdString();
    // The large title in white on the dark bar.
    const kit::Label* title = s.navigation->navigationBar()->largeTitleLabel();
    ASSERT_TRUE(title && title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Test area"));
    const QRectF titleFrame = kit::frameIn(title, s.window.get());
    int white = 0;
    // Counts near-white pixels a point at a time along the title's middle line; more than 3 shows
    // white text on the dark bar.
    for (qreal x = titleFrame.left(); x < titleFrame.right(); x += 1)
        if (uitest::near(pixelAt(frame, {x, titleFrame.center().y()}), Qt::white, 40))
            ++white;
    EXPECT_GT(white, 3) << "no white title text";
}

} // namespace

namespace {

// Pixels of `area` (points) in `frame` within `tolerance` of `colour`.
int pixelsNear(const QImage& frame, const QRectF& area, const QColor& colour, int tolerance = 40)
{
    const qreal scale = frame.devicePixelRatio();
    // Scaled to device pixels and clipped to the image, so pixelColor is never asked outside it;
    // both edges are then counted inclusively.
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toRect() & frame.rect();
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += uitest::near(frame.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

TEST(SubscriptionsPhotosVCTest, ALeftBarButtonIsWhiteOnABarOfAnotherTintAndAClickSendsItsAction)
{
    Screen s(kit::DeviceProfile::phone());
    nav::NavigationBar* bar = s.navigation->navigationBar();
    const QColor blue(0x00, 0x7A, 0xFF);
    // With the bar blue and the item red, white shows the left item's tint is replaced when it is
    // set, already before any layout.
    bar->setTintColor(blue); // a bar whose own buttons are blue

    auto* left = new nav::BarButtonItem(*kit::Image::systemSymbol(QStringLiteral("xmark")));
    left->setTintColor(QColor(0xFF, 0x3B, 0x30)); // whatever tint it came with
    auto* right = new nav::BarButtonItem(*kit::Image::systemSymbol(QStringLiteral("plus")));
    nav::NavigationItem* item = nav::navigationItem(s.screen);
    item->setRightBarButtonItems({right});
    item->setLeftBarButtonItem(left);
    EXPECT_EQ(left->tintColor(), QColor(Qt::white));
    kit::layoutIfNeeded(s.window.get());

    QWidget* shown = bar->viewFor(left);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isVisible());
    // The left item takes the back button's place, 8 points from the window's left edge.
    EXPECT_FALSE(bar->backButton()->isVisible()) << "in the back button's place";
    const QRectF frame = kit::frameIn(shown, s.window.get());
    EXPECT_EQ(frame.left(), 8);
    EXPECT_LT(frame.bottom(), s.frameInWindow({0, 0}).top()) << "in the bar, above the grid";

    const QImage picture = s.window->grab().toImage();
    ASSERT_TRUE(picture.save(QDir(testsupport::outputDir()).filePath("subscription-photos-left-button.png")));
    EXPECT_GT(pixelsNear(picture, frame, Qt::white), 10) << "the cross in white";
    EXPECT_EQ(pixelsNear(picture, frame, blue), 0) << "not in the bar's tint";
    EXPECT_GT(pixelsNear(picture, kit::frameIn(bar->viewFor(right), s.window.get()), blue), 10)
        << "the bar's other buttons keep its tint";

    // A real click sends the button's action; the grid and the gallery hear nothing of it.
    QSignalSpy triggered(left, &nav::BarButtonItem::triggered);
    // A real click on the button's view emits triggered once; the router records nothing and the
    // screen stays on top, so the click reaches neither grid nor gallery.
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->rect().center());
    testsupport::spin(50ms);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(s.router->triggered.empty());
    EXPECT_EQ(s.navigation->topViewController(), s.screen.data());

    // Another one set later is white as well.
    auto* later = new nav::BarButtonItem(QStringLiteral("Done"));
    item->setLeftBarButtonItem(later);
    EXPECT_EQ(later->tintColor(), QColor(Qt::white));
}

} // namespace
