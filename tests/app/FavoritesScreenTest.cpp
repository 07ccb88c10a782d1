// The favourites screen as a user meets it: a real favourites provider over a store in the test
// folder, previews from a local server, a phone or tablet window, mouse and finger taps.
#include "ExploreMapFakes.h"
#include "LoopbackServer.h"
#include "TestImages.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/Navigation/DarkBarAppearance.h"
#include "app/Scenes/Favorites/FavoritesPhotoCell.h"
#include "app/Scenes/Favorites/FavoritesVC.h"
#include "app/Scenes/Favorites/FavoritesViewModelImpl.h"

#include "core/FavoritesProviderService.h"
#include "core/RealmDatabase.h"
#include "core/RealmPhoto.h"
#include "images/ImageManager.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewFlowLayout.h"
#include "kit/DeviceProfile.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Window.h"
#include "navigation/Animations.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "navigation/NavigationItem.h"
#include "ui/Colors.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using app::FavoritesCollectionItem;
using app::FavoritesVC;
using app::FavoritesViewModelImpl;
using kittest::TouchDriver;

namespace {

// Each photo's preview is a picture of its own colour.
QColor colourOf(qint64 id) { return QColor::fromHsv(int(id * 47 % 360), 200, 230); }

// Serves /thumb/<id>.png in the photo's colour; /broken/... is no picture.
testsupport::LoopbackServer::Reply previewReply(const testsupport::LoopbackServer::Request& request)
{
    // Only `/thumb/<digits>.png` matches. Any other path, such as `/broken/1.png` or `/full/…`,
    // gets a 404 with a body that is no picture.
    static const QRegularExpression thumb(QStringLiteral("^/thumb/(\\d+)\\.png$"));
    const QRegularExpressionMatch match = thumb.match(request.path());
    if (!match.hasMatch())
        return {.status = 404, .body = "no such picture"};
    // For example `/thumb/5.png` yields a 120×90 picture with hue 5·47 mod 360 = 235, which is the
    // colour later pixel checks expect for photo 5.
    return {.body = testimages::encoded({120, 90}, colourOf(match.captured(1).toLongLong()))};
}

// Each test gets a fresh provider and an empty store. `open` then builds the screen, its
// navigation controller and its window in that order, and `TearDown` takes them apart before the
// store is emptied again.
class FavoritesScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both settings are process-wide, so they are set once for the whole suite instead of per
        // test.
        QStandardPaths::setTestModeEnabled(true);
        nav::setAnimationsEnabled(false);
    }

    void SetUp() override
    {
        // The store is emptied before a test as well as after one, so a test starts clean however
        // the previous one ended.
        clearStore();
        // Emptying both image caches means a preview one test loaded cannot stand in for a fetch
        // from the next test's server.
        images::ImageManager::shared().clearMemoryCache();
        images::ImageManager::shared().clearDiskCache();
        favorites = core::FavoritesProviderService::create(std::make_shared<core::RealmDatabase>());
    }

    void TearDown() override
    {
        // The window lets go of the navigation controller before the controller, which owns the
        // screen, is destroyed; then the window, view model and provider follow.
        if (window)
            window->setRootViewController(nullptr);
        navigation.reset();
        window.reset();
        viewModel.reset();
        favorites.reset();
        // The profile is process-wide; putting back the phone keeps a tablet case from leaking
        // into later tests.
        kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
        clearStore();
    }

    // Every test starts with no favourites. The records are deleted rather than the file, which
    // the store's change notifier may still hold open.
    static void clearStore()
    {
        // A database instance of its own, apart from the fixture's provider, opened on the same
        // store.
        core::RealmDatabase database;
        auto records = database.objects<core::RealmPhoto>();
        ASSERT_TRUE(records.has_value());
        ASSERT_TRUE(database.cascadeDelete(*records).has_value());
    }

    core::Photo photo(qint64 id, const QString& title = {}) const
    {
        core::Photo p;
        p.id = id;
        // Each id shifts the latitude by 1e-4; photo 3, for example, lies at 59.9303, 30.31.
        p.location = {59.93 + id * 1e-4, 30.31};
        p.direction = core::ShotDirection::north;
        p.file = server.url(QStringLiteral("/full/%1.jpg").arg(id));
        p.thumb = server.url(QStringLiteral("/thumb/%1.png").arg(id));
        // An empty title gives "Nevsky <id>", the title later tests expect to see on a tapped
        // photo.
        p.title = title.isEmpty() ? QStringLiteral("Nevsky %1").arg(id) : title;
        p.yearFrom = 1900;
        p.yearTo = 1910;
        return p;
    }

    void add(const core::Photo& p)
    {
        bool stored = false;
        // `stored` is read right after `addFavorite` returns, so this helper requires the provider
        // to call back before returning.
        favorites->addFavorite(p, [&](base::Result<void> result) { stored = result.has_value(); });
        ASSERT_TRUE(stored) << "photo " << p.id;
    }

    void remove(const core::Photo& p)
    {
        bool removed = false;
        // As in `add`, the callback has to run before `removeFavorite` returns for the assertion
        // to see its result.
        favorites->removeFavorite(p, [&](base::Result<void> result) { removed = result.has_value(); });
        ASSERT_TRUE(removed) << "photo " << p.id;
    }

    // The screen inside a navigation controller with the dark bar, as the root of a window of
    // `profile`, `width` points wide (the profile's width when 0).
    void open(const kit::DeviceProfile& profile = kit::DeviceProfile::phone(), int width = 0)
    {
        // The profile is set before the screen is built, since the screen's column count depends
        // on the device.
        kit::DeviceProfile::setCurrent(profile);
        // The router wraps the fake, which records every route triggered together with its
        // animated flag.
        viewModel = std::make_shared<FavoritesViewModelImpl>(app::MainRouter(routes), favorites);
        screen = new FavoritesVC(viewModel);
        navigation = std::make_unique<nav::NavigationController>(screen);
        app::applyDarkBarAppearance(*navigation->navigationBar(), std::nullopt);
        window = std::make_unique<kit::Window>();
        // Only the width is changed; the window keeps the height it already has.
        if (width > 0)
            window->resize(width, window->height());
        window->setRootViewController(navigation.get());
        window->makeKeyAndVisible();
        // A layout pass gives the grid its size before tests read frames or cells.
        window->runLayoutPass();
    }

    kit::CollectionView* grid() const { return screen->collectionView(); }

    // The ids of the photos the grid shows cells for now, in index-path order.
    std::vector<qint64> shownIds() const
    {
        std::vector<qint64> ids;
        for (kit::CollectionViewCell* cell : grid()->visibleCells()) {
            const auto& shown = static_cast<app::FavoritesPhotoCell*>(cell)->photo();
            // A cell with no photo is reported as -1, which no stored photo's id equals.
            ids.push_back(shown ? shown->id : -1);
        }
        return ids;
    }

    std::vector<qint64> snapshotIds() const
    {
        std::vector<qint64> ids;
        for (const FavoritesCollectionItem& item : screen->dataSource().snapshot().itemIdentifiers())
            ids.push_back(item.photo.id);
        return ids;
    }

    static std::string text(const std::vector<qint64>& ids)
    {
        // For {4, 9} this builds "[4, 9]"; once `out` is longer than the opening bracket, every
        // further id gets a separator first.
        std::string out = "[";
        for (qint64 id : ids)
            out += (out.size() > 1 ? ", " : "") + std::to_string(id);
        return out + "]";
    }

    // Waits until the snapshot and the cells show `ids`, in order.
    ::testing::AssertionResult gridShows(const std::vector<qint64>& ids)
    {
        const bool shown = testsupport::waitUntil([&] {
            // Laying out on each poll brings the cells up to the latest snapshot. Both lists are
            // compared because the snapshot can be ahead of the cells.
            grid()->layoutIfNeeded();
            return snapshotIds() == ids && shownIds() == ids;
        });
        if (shown)
            return ::testing::AssertionSuccess();
        // The provider's count shows whether a mismatch lies in the store or in the screen.
        return ::testing::AssertionFailure() << "expected " << text(ids) << ", the snapshot holds "
                                             << text(snapshotIds()) << ", the cells show " << text(shownIds())
                                             << ", the provider lists " << favorites->list().size();
    }

    QPointF cellCentreInWindow(int item) const
    {
        const kit::CollectionViewCell* cell = grid()->cellForItem({0, item});
        // `cellForItem` is null for an item without a cell; the point (-1, -1) then lies outside
        // the window.
        return cell ? TouchDriver::inWindow(cell, QRectF(cell->rect()).center()) : QPointF(-1, -1);
    }

    testsupport::LoopbackServer server{previewReply};
    std::shared_ptr<apptest::FakeRouter> routes = std::make_shared<apptest::FakeRouter>();
    std::shared_ptr<core::FavoritesProviderLayer> favorites;
    std::shared_ptr<FavoritesViewModelImpl> viewModel;
    FavoritesVC* screen = nullptr; // the navigation controller's
    std::unique_ptr<nav::NavigationController> navigation;
    std::unique_ptr<kit::Window> window;
};

TEST_F(FavoritesScreenTest, ItemsAreSquaresOfThreeColumnsOnAPhoneAndSixElsewhere)
{
    const struct {
        const char* name;
        kit::DeviceProfile profile;
        int width;
        int columns;
        qreal side;
    } cases[] = {
        {"phone 375", kit::DeviceProfile::phone(), 375, 3, (375.0 - 64) / 3},
        {"tablet 1024", kit::DeviceProfile::tablet(), 1024, 6, 152},
        {"phone 390", kit::DeviceProfile::phone(), 390, 3, (390.0 - 64) / 3},
    };
    // Each case needs a store of its own, so it calls `SetUp` and `TearDown` itself, inside the
    // framework's own calls to them.
    for (const auto& c : cases) {
        SetUp();
        for (qint64 id = 1; id <= 7; ++id)
            add(photo(id));
        open(c.profile, c.width);
        ASSERT_TRUE(gridShows({1, 2, 3, 4, 5, 6, 7})) << c.name;
        EXPECT_EQ(grid()->width(), c.width) << c.name;
        EXPECT_EQ(screen->columns(), c.columns) << c.name;
        // 64 is two 16-point insets plus two 16-point gaps for three columns, so at 375 points the
        // side is 311/3 ≈ 103.67. At 1024 with six columns it is (1024 − 32 − 80)/6 = 152.
        EXPECT_DOUBLE_EQ(FavoritesVC::itemSide(c.width, c.columns), c.side) << c.name;

        // The first row holds `columns` items 16 points apart inside 16-point insets; the next
        // row starts 16 points below it.
        kit::CollectionViewLayout* layout = screen->layout();
        for (int item = 0; item < 7; ++item) {
            const QRectF frame = layout->layoutAttributesForItem({0, item})->frame;
            // With three columns, item 6 lies in column 0 and row 2, so x = 16 and y = 16 +
            // 2·(side + 16).
            const int column = item % c.columns;
            const int row = item / c.columns;
            EXPECT_NEAR(frame.width(), c.side, 1e-9) << c.name << " item " << item;
            EXPECT_NEAR(frame.height(), c.side, 1e-9) << c.name << " item " << item;
            EXPECT_NEAR(frame.x(), 16 + column * (c.side + 16), 1e-6) << c.name << " item " << item;
            EXPECT_NEAR(frame.y(), 16 + row * (c.side + 16), 1e-6) << c.name << " item " << item;
        }
        TearDown();
    }
}

TEST_F(FavoritesScreenTest, ItemsAreEqualByPhotoIdAlone)
{
    const struct {
        const char* name;
        core::Photo a;
        core::Photo b;
        bool equal;
    } cases[] = {
        {"same id, other title", photo(7, QStringLiteral("A bridge")), photo(7, QStringLiteral("A church")), true},
        {"same id, other addresses", photo(7), [&] { auto p = photo(7); p.thumb = QUrl(QStringLiteral("https://x/y.jpg")); return p; }(), true},
        {"other id, same title", photo(7, QStringLiteral("A bridge")), photo(8, QStringLiteral("A bridge")), false},
    };
    for (const auto& c : cases) {
        const FavoritesCollectionItem a{c.a};
        const FavoritesCollectionItem b{c.b};
        EXPECT_EQ(a == b, c.equal) << c.name;
        // The hashes are compared only for equal pairs, since unequal items may still share a
        // hash.
        if (c.equal) {
            EXPECT_EQ(std::hash<FavoritesCollectionItem>{}(a), std::hash<FavoritesCollectionItem>{}(b)) << c.name;
        }
    }
}

TEST_F(FavoritesScreenTest, WithoutFavoritesTheGridHasOneEmptySection)
{
    open();
    // Polled rather than read at once, since right after `open` the first snapshot may not have
    // arrived yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->dataSource().snapshot().numberOfSections() == 1; }));
    EXPECT_EQ(screen->dataSource().snapshot().sectionIdentifiers(), std::vector<int>{0});
    EXPECT_EQ(screen->dataSource().snapshot().numberOfItems(), 0);
    EXPECT_TRUE(grid()->visibleCells().empty());
}

TEST_F(FavoritesScreenTest, TheGridFollowsTheStoreThroughAnyProvider)
{
    add(photo(1));
    open();
    ASSERT_TRUE(gridShows({1}));

    // Another screen's provider (a gallery's) changes the same store.
    auto other = core::FavoritesProviderService::create(std::make_shared<core::RealmDatabase>());
    for (qint64 id : {2, 3})
        other->addFavorite(photo(id), [](base::Result<void>) {});
    ASSERT_TRUE(gridShows({1, 2, 3}));
    // Item 2 is photo 3's cell, kept to see whether it survives photo 2's removal.
    app::FavoritesPhotoCell* kept = static_cast<app::FavoritesPhotoCell*>(grid()->cellForItem({0, 2}));

    other->removeFavorite(photo(2), [](base::Result<void>) {});
    ASSERT_TRUE(gridShows({1, 3}));
    // Once photo 2 is gone, photo 3 moves to item 1, and the grid is expected to reuse the very
    // same cell object for it.
    EXPECT_EQ(grid()->cellForItem({0, 1}), kept) << "the cell of a kept photo moves with it";
    remove(photo(1));
    remove(photo(3));
    ASSERT_TRUE(gridShows({}));
}

// The store keeps a photo added twice as two records; the grid shows it once, where it was first
// added, and one removal takes both.
TEST_F(FavoritesScreenTest, APhotoStoredTwiceShowsOnceAndIsRemovedAtOnce)
{
    add(photo(1));
    add(photo(2));
    add(photo(1, QStringLiteral("Added again")));
    add(photo(3));
    open();
    // The provider lists all four records while the grid shows three ids.
    ASSERT_TRUE(testsupport::waitUntil([&] { return favorites->list().size() == 4; }));
    ASSERT_TRUE(gridShows({1, 2, 3}));
    // Item 0 keeps the first copy's title, not "Added again".
    EXPECT_EQ(static_cast<app::FavoritesPhotoCell*>(grid()->cellForItem({0, 0}))->photo()->title,
              QStringLiteral("Nevsky 1"));

    // Clicks 10 points inside the cell at item 2, which shows photo 3.
    QTest::mouseClick(grid()->cellForItem({0, 2}), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(routes->triggered.size(), 1u);
    const auto* gallery = std::get_if<app::route::Gallery>(&routes->triggered[0].first);
    ASSERT_NE(gallery, nullptr);
    std::vector<qint64> listIds;
    for (const core::Photo& p : gallery->list)
        listIds.push_back(p.id);
    EXPECT_EQ(listIds, (std::vector<qint64>{1, 2, 3})) << "the gallery gets what the grid shows";

    remove(photo(1));
    ASSERT_TRUE(gridShows({2, 3}));
    // `isFavorite` is false after one removal, so that removal took both records of photo 1.
    EXPECT_FALSE(favorites->isFavorite(1));
}

TEST_F(FavoritesScreenTest, AMouseClickAndAFingerTapOpenTheGalleryOnThatPhoto)
{
    for (qint64 id = 1; id <= 5; ++id)
        add(photo(id));
    open();
    ASSERT_TRUE(gridShows({1, 2, 3, 4, 5}));
    TouchDriver touch(window.get());

    const struct {
        const char* name;
        bool finger;
        int item;
    } taps[] = {{"mouse on the second", false, 1}, {"finger on the fifth", true, 4}};
    for (const auto& t : taps) {
        // Clearing the recorded routes between taps lets each case count only its own.
        routes->triggered.clear();
        const QPointF at = cellCentreInWindow(t.item);
        if (t.finger) {
            // Down and up at the same point with finger id 1 and no move in between.
            touch.fingerDown(1, at.toPoint());
            touch.fingerUp(1, at.toPoint());
        } else {
            touch.tap(at);
        }
        // A second passes on the driver before the routes are counted.
        touch.advance(1s);
        ASSERT_EQ(routes->triggered.size(), 1u) << t.name;
        const auto& [route, animated] = routes->triggered[0];
        const auto* gallery = std::get_if<app::route::Gallery>(&route);
        ASSERT_NE(gallery, nullptr) << t.name;
        EXPECT_TRUE(animated) << t.name;
        // Ids run from 1 in grid order, so item n opens photo n + 1.
        EXPECT_EQ(gallery->photo.id, t.item + 1) << t.name;
        EXPECT_EQ(gallery->photo.title, QStringLiteral("Nevsky %1").arg(t.item + 1)) << t.name;
        EXPECT_FALSE(gallery->shouldSortByShown) << t.name;
        // The gallery gets the whole list of five, not just the tapped photo.
        ASSERT_EQ(gallery->list.size(), 5) << t.name;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(gallery->list[i].id, i + 1) << t.name;
    }
}

TEST_F(FavoritesScreenTest, TheBarShowsTheTitleAndAWhiteCloseButtonThatDismisses)
{
    open();
    nav::NavigationBar* bar = navigation->navigationBar();
    EXPECT_EQ(bar->title(), QStringLiteral("Favorites"));
    EXPECT_TRUE(bar->showsLargeTitle());
    EXPECT_EQ(bar->tintColor(), QColor(0x00, 0x7A, 0xFF)) << "the favourites' bar keeps the default tint";
    ASSERT_TRUE(screen->closeButton()->image());
    // A non-template image keeps its own colours instead of taking the bar's tint.
    EXPECT_FALSE(screen->closeButton()->image()->isTemplate()) << "white whatever the bar's tint";

    QWidget* close = bar->viewFor(screen->closeButton());
    ASSERT_NE(close, nullptr);
    // The close button's view must be visible for the tap to land on it.
    ASSERT_TRUE(close->isVisible());
    TouchDriver touch(window.get());
    touch.tap(TouchDriver::inWindow(close, QRectF(close->rect()).center()));
    ASSERT_EQ(routes->triggered.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<app::route::Dismiss>(routes->triggered[0].first));
    // The second half of the recorded pair is the animated flag.
    EXPECT_TRUE(routes->triggered[0].second);
}

TEST_F(FavoritesScreenTest, PreviewsThatFailToLoadLeaveEmptyCells)
{
    core::Photo missing = photo(1);
    // The server answers this path with a 404 and a body that is no picture.
    missing.thumb = server.url(QStringLiteral("/broken/1.png"));
    core::Photo unreachable = photo(2);
    // A closed port makes the fetch fail at connection.
    unreachable.thumb = QUrl(QStringLiteral("http://127.0.0.1:%1/2.png").arg(testsupport::closedLoopbackPort()));
    add(missing);
    add(unreachable);
    add(photo(3));
    open();
    ASSERT_TRUE(gridShows({1, 2, 3}));
    auto cell = [&](int item) { return static_cast<app::FavoritesPhotoCell*>(grid()->cellForItem({0, item})); };
    // Waits until every load has ended, whether it succeeded or failed, before judging the images.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (int item = 0; item < 3; ++item)
            if (images::ImageManager::shared().isLoading(cell(item)->imageView()))
                return false;
        return true;
    }));
    EXPECT_FALSE(cell(0)->imageView()->image());
    EXPECT_FALSE(cell(1)->imageView()->image());
    EXPECT_TRUE(cell(2)->imageView()->image());
}

// Favourites come and go (through another provider, as a gallery would) while a finger drags the
// grid and while it decelerates: every step shows exactly the cells of the newest snapshot.
TEST_F(FavoritesScreenTest, StoreChangesWhileTheGridScrolls)
{
    // Sixty photos make the grid taller than the window, so it can scroll.
    for (qint64 id = 1; id <= 60; ++id)
        add(photo(id));
    open();
    std::vector<qint64> all;
    for (qint64 id = 1; id <= 60; ++id)
        all.push_back(id);
    // Only the snapshot is awaited; most of the sixty items have no cell on screen.
    ASSERT_TRUE(testsupport::waitUntil([&] { return snapshotIds() == all; }));

    auto other = core::FavoritesProviderService::create(std::make_shared<core::RealmDatabase>());
    TouchDriver touch(window.get());
    // The finger starts at (200, 700) and rises 40 points a step, 480 in all over the twelve
    // steps, dragging the content upward.
    QPoint finger(200, 700);
    touch.fingerDown(1, finger);
    qint64 next = 61;
    for (int step = 0; step < 12; ++step) {
        finger.ry() -= 40;
        touch.fingerMove(1, finger);
        // Even steps 0, 2, …, 10 remove photos 1, 3, …, 11, while odd steps add photos 61 to 66.
        if (step % 2 == 0)
            other->removeFavorite(photo(step + 1), [](base::Result<void>) {});
        else
            other->addFavorite(photo(next++), [](base::Result<void>) {});
        // Each pause lets the event loop deliver both the move and the store's change notice.
        testsupport::spin(30ms);
    }
    touch.fingerUp(1, finger);
    // One more photo, 67, arrives after the finger lifts, while the grid may still be
    // decelerating; `next` ends at 68.
    other->addFavorite(photo(next++), [](base::Result<void>) {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !grid()->isDecelerating(); }));

    // 60 − 6 removed + 6 added during the drag + 1 added after it = 61.
    ASSERT_TRUE(testsupport::waitUntil([&] { return favorites->list().size() == 60 - 6 + 6 + 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return int(snapshotIds().size()) == 61; }));
    EXPECT_GT(grid()->contentOffset().y(), 0) << "the drag scrolled the grid";
    const std::vector<qint64> ids = snapshotIds();
    EXPECT_EQ(ids.front(), 2) << "photos 1, 3, 5, ... 11 are gone";
    EXPECT_EQ(ids.back(), next - 1);
    // Lays out first so the visible cells match the latest snapshot before they are compared one
    // by one.
    grid()->layoutIfNeeded();
    for (kit::CollectionViewCell* cell : grid()->visibleCells()) {
        const std::optional<kit::IndexPath> path = grid()->indexPathForCell(cell);
        ASSERT_TRUE(path);
        // Each visible cell must show the snapshot's photo at its own index path.
        EXPECT_EQ(static_cast<app::FavoritesPhotoCell*>(cell)->photo()->id, ids[size_t(path->item)])
            << "cell at " << path->item;
    }
}

TEST_F(FavoritesScreenTest, PictureOfThePhoneScreen)
{
    for (qint64 id = 1; id <= 8; ++id)
        add(photo(id));
    open();
    ASSERT_TRUE(gridShows({1, 2, 3, 4, 5, 6, 7, 8}));
    // Waits until every visible cell has its preview, so the grab shows pictures and not empty
    // cells.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (kit::CollectionViewCell* cell : grid()->visibleCells())
            if (!static_cast<app::FavoritesPhotoCell*>(cell)->imageView()->image())
                return false;
        return true;
    }));
    window->runLayoutPass();
    const QImage shot = window->grab().toImage();
    // The picture is saved to the output folder so it can be looked at later.
    ASSERT_TRUE(shot.save(QDir(testsupport::outputDir()).filePath("favorites-phone.png")));
    // Checks are given in points; the ratio turns them into image pixels, so at a ratio of 2 the
    // point (8, 60) reads pixel (16, 120).
    const qreal ratio = shot.devicePixelRatio();
    auto pixel = [&](const QPointF& point) { return shot.pixelColor((point * ratio).toPoint()); };

    const kit::CollectionViewCell* first = grid()->cellForItem({0, 0});
    const kit::CollectionViewCell* fifth = grid()->cellForItem({0, 4});
    const QPointF firstOrigin = TouchDriver::inWindow(first, {0, 0});
    // At 390 points with three columns the side is 326/3 ≈ 108.67.
    const qreal side = FavoritesVC::itemSide(390, 3);
    const struct {
        const char* name;
        QPointF at;
        QColor colour;
    } checks[] = {
        {"bar background", {8, 60}, ui::Colors::nearBlack()},
        {"grid background left of the first cell", firstOrigin + QPointF(-8, side / 2), ui::Colors::nearBlack()},
        {"gap between the first two cells", firstOrigin + QPointF(side + 8, side / 2), ui::Colors::nearBlack()},
        {"first cell's preview", firstOrigin + QPointF(side * 0.8, side * 0.8), colourOf(1)},
        {"fifth cell's preview", TouchDriver::inWindow(fifth, {side * 0.8, side * 0.8}), colourOf(5)},
        {"rounded lower right corner of the first cell", firstOrigin + QPointF(side - 0.5, side - 0.5),
         ui::Colors::nearBlack()},
    };
    for (const auto& c : checks)
        EXPECT_TRUE(uitest::near(pixel(c.at), c.colour, 6))
            << c.name << ": " << pixel(c.at).name().toStdString() << " instead of " << c.colour.name().toStdString();
    // The large white title sits under the bar's row.
    kit::Label* title = navigation->navigationBar()->largeTitleLabel();
    ASSERT_TRUE(title->isVisible());
    bool whiteInTitle = false;
    const QRect titleRect(title->mapTo(window.get(), QPoint(0, 0)), title->size());
    // The scan stops at the first near-white pixel, using a looser tolerance of 30.
    for (int x = titleRect.left(); x < titleRect.right() && !whiteInTitle; ++x)
        for (int y = titleRect.top(); y < titleRect.bottom() && !whiteInTitle; ++y)
            whiteInTitle = uitest::near(pixel(QPointF(x, y)), Qt::white, 30);
    EXPECT_TRUE(whiteInTitle);
}

} // namespace
