// The subscriptions list as the user meets it: its rows, counts, dates and chevrons, the swipe
// that deletes, its failures as toasts, and the flow around it on a phone and on a tablet.
#include "ExploreMapFakes.h"
#include "PhotoLocationFakes.h"
#include "Rendering.h"
#include "StubModulesFabric.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/Fabric/ModulesFabricLayer.h"
#include "app/Scenes/PhotoLocation/PhotoLocationVC.h"
#include "app/Scenes/PhotoLocation/PhotoLocationViewModelImpl.h"
#include "app/Scenes/Subscriptions/GrocDataSource.h"
#include "app/Scenes/Subscriptions/SubscriptionsVC.h"
#include "app/Scenes/Subscriptions/SubscriptionsViewModelImpl.h"
#include "app/Scenes/Subscriptions/Subviews/SubscriptionCell.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosVC.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosViewModelImpl.h"
#include "app/Subscriptions/SubscriptionsCoordinator.h"

#include "backend/Functions.h"
#include "core/SubscriptionsService.h"
#include "kit/ActivityIndicator.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/PopoverPresentationController.h"
#include "kit/TableView.h"
#include "kit/Window.h"
#include "navigation/Animations.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "ui/Components/AlertView.h"

#include <QDir>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// Background of the list screen and its bar. The pixel checks compare against it through
// uitest::near, with a wider tolerance of 40 in the tablet test.
const QColor kNearBlack(0x18, 0x1E, 0x24);
// Pure red, expected exactly under the centre of the revealed delete action.
const QColor kDeleteRed(255, 0, 0);
// The text the missing-token failure is expected to show. Toasts and the view model's error stream
// are matched against it verbatim.
const QString kMissingToken = QStringLiteral("Push notifications are prohibited. Change the settings ");

// Fills every field with fixed values and a fixed UTC moment, which the time-zone test formats in
// each zone. Counts default to 10 original and 3 new, so a row shows a chevron unless a case
// passes other counts.
core::Subscription subscription(const QString& id, const QString& title, std::optional<qint64> originalCount = 10,
                                std::optional<qint64> newCount = 3)
{
    core::Subscription s;
    s.id = id;
    s.params = {QStringLiteral("photo.getByBounds"), QStringLiteral("{}")};
    s.token = QStringLiteral("token");
    s.url = QStringLiteral("http://127.0.0.1/api2");
    s.title = title;
    s.date = QDateTime(QDate(2023, 3, 5), QTime(14, 7), Qt::UTC);
    s.originalCount = originalCount;
    s.newCount = newCount;
    return s;
}

using ListResult = base::Result<QList<core::Subscription>>;

// Keeps every call's completion for the test to answer; without a token it fails at once, as the
// real service does.
class ScriptedSubscriptions final : public core::SubscriptionsLayer {
public:
    // No test here subscribes, so the completion is dropped.
    void subscribe(const QString&, int, int, double, double, double, double, double, Completion) override {}
    void fetchSubscriptions(ListCompletion completion) override
    {
        // Failing inside the call means a view model created without a token sees its error during
        // create, before any observer exists. The early-failure test depends on this.
        if (!hasToken)
            return completion(base::failure(core::SubscriptionsService::Errors::make(core::SubscriptionsService::Errors::missingToken)));
        fetches.push_back(std::move(completion));
    }
    void deleteSubscription(const core::Subscription& subscription, ListCompletion completion) override
    {
        // Recorded before the token check, so a delete that fails still shows as attempted.
        deleted.push_back(subscription);
        if (!hasToken)
            return completion(base::failure(core::SubscriptionsService::Errors::make(core::SubscriptionsService::Errors::missingToken)));
        deletes.push_back(std::move(completion));
    }

    // Answers the oldest open call from another thread, as the functions client does.
    static void answerFromAnotherThread(std::vector<ListCompletion>& calls, ListResult result)
    {
        // A failed ASSERT in a void helper returns only from this helper; the calling test goes
        // on.
        ASSERT_FALSE(calls.empty());
        ListCompletion completion = std::move(calls.front());
        calls.erase(calls.begin());
        // Joining makes the call return only after the completion has run on the other thread.
        // Work the completion posts elsewhere may still need settle to take effect.
        std::thread([completion = std::move(completion), result = std::move(result)] { completion(result); }).join();
    }

    // Open completions wait in fetches and deletes until answered, oldest first. deleted keeps
    // every subscription passed to deleteSubscription, whether or not its call was queued.
    bool hasToken = true;
    std::vector<ListCompletion> fetches;
    std::vector<ListCompletion> deletes;
    std::vector<core::Subscription> deleted;
};

// Hands out real subscriptions view models over one scripted service.
class Fabric final : public apptest::StubModulesFabric {
public:
    // Records each photo id requested, so the sheet test can check which photo opened. Markers go
    // to a recording fake.
    std::shared_ptr<app::PhotoLocationViewModel> makePhotoLocationViewModel(app::MainRouter router,
                                                                            std::weak_ptr<app::PhotoLocationDelegate> delegate,
                                                                            const core::Photo& photo,
                                                                            const QList<core::Photo>& list) override
    {
        photoLocations.push_back(photo.id);
        return std::make_shared<app::PhotoLocationViewModelImpl>(std::move(router), std::move(delegate),
                                                                 std::make_shared<apptest::RecordingMarkers>(), photo, list);
    }
    // When routes is set, the screen's routes reach the fake and the coordinator never acts on
    // them. Otherwise the coordinator's own router is used.
    std::shared_ptr<app::SubscriptionsViewModel> makeSubscriptionsViewModel(app::MainRouter router) override
    {
        return app::SubscriptionsViewModelImpl::create(routes ? app::MainRouter(routes) : std::move(router), service);
    }
    std::shared_ptr<app::SubscriptionsPhotosViewModel> makeSubscriptionsPhotosViewModel(
        app::MainRouter router, const core::Subscription& subscription) override
    {
        return std::make_shared<app::SubscriptionsPhotosViewModelImpl>(std::move(router), subscription);
    }

    // One service is shared by every view model this fabric makes, so tests answer the flow's
    // calls on it directly.
    std::shared_ptr<ScriptedSubscriptions> service = std::make_shared<ScriptedSubscriptions>();
    std::vector<qint64> photoLocations;
    // When set, the screen's routes go here instead of to the coordinator.
    std::shared_ptr<apptest::FakeRouter> routes;
};

// Nearly white pixels of a picture drawn at scale 2 where `view` lies.
int whitePixels(const QImage& image, const QWidget* view)
{
    // Maps the view's origin into the window and scales origin and size by 2 to match the rendered
    // image. The loops below treat right and bottom as inclusive, which QRect defines as
    // left+width-1 and top+height-1.
    const QRect area(TouchDriver::inWindow(view, QPointF()).toPoint() * 2, view->size() * 2);
    int count = 0;
    // Counts pixels whose HSL lightness is above 200 out of 255, such as white text on the dark
    // background.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    return count;
}

// Matches a banner anywhere under host by exact label text. Tests poll it through waitUntil until
// the banner shows.
bool toastShown(const QWidget* host, const QString& text)
{
    for (const ui::AlertView* banner : uitest::banners(host))
        if (banner->label()->text() == text)
            return true;
    return false;
}

// The subscriptions flow presented over a plain screen in a key window of a device profile, with
// a 36-point button at the bottom left as the source of the popover.
class Flow {
public:
    // Order matters here. The profile is made current before the window, source view and
    // coordinator are created. The previous profile is restored before start. The source sits 90
    // points above the bottom of the profile's window and 16 in from the left.
    explicit Flow(const kit::DeviceProfile& profile, std::shared_ptr<apptest::FakeRouter> routes = {})
    {
        fabric->routes = std::move(routes);
        // With animations off, presentations and pushes finish within a settle.
        nav::setAnimationsEnabled(false);
        const kit::DeviceProfile previous = kit::DeviceProfile::current();
        kit::DeviceProfile::setCurrent(profile);
        window = std::make_unique<kit::Window>();
        window->setBackgroundColor(Qt::white);
        source = new kit::View(root.view());
        source->setBackgroundColor(Qt::blue);
        source->setGeometry(16, profile.windowSize.height() - 90, 36, 36);
        window->setRootViewController(&root);
        window->makeKeyAndVisible();
        coordinator = std::make_shared<app::SubscriptionsCoordinator>(fabric, source);
        touch = TouchDriver(window.get());
        kit::DeviceProfile::setCurrent(previous);
        coordinator->start();
        // The fetch begun while the flow starts stays queued in the scripted service until a test
        // calls load. settle lets the presentation finish.
        root.present(coordinator->rootViewController(), false);
        settle();
    }
    ~Flow()
    {
        window->setRootViewController(nullptr);
        coordinator.reset();
    }

    // Runs the event loop for 50 ms. This is enough for posted completions and unanimated
    // transitions in these tests.
    void settle() { testsupport::spin(50ms); }

    nav::NavigationController* navigation() const { return coordinator->navigationController(); }
    // Null when the top controller is not the list screen, for example after a push.
    app::SubscriptionsVC* screen() const { return qobject_cast<app::SubscriptionsVC*>(navigation()->topViewController()); }
    kit::TableView* table() const { return screen()->tableView(); }
    app::SubscriptionCell* cell(int row) const
    {
        // The static_cast assumes every row's cell is a SubscriptionCell.
        return static_cast<app::SubscriptionCell*>(table()->cellForRow({0, row}));
    }
    // The middle of the row at `x` points from the table's left edge, in the window.
    QPointF rowPoint(int row, qreal x) const
    {
        const QRectF rect = table()->rectForRow({0, row});
        // Subtracts the content offset, so a scrolled table still maps the row to where it appears
        // on screen.
        return TouchDriver::inWindow(table(), QPointF(x, rect.center().y() - table()->contentOffset().y()));
    }
    std::vector<QString> titles() const
    {
        std::vector<QString> result;
        // Reads titles from the data source's current snapshot rather than from cells, so the
        // result reflects the data even while rows animate.
        for (const app::SubscriptionRow& row : screen()->dataSource().snapshot().itemIdentifiers())
            result.push_back(row.subscription.title);
        return result;
    }
    void load(const QList<core::Subscription>& list)
    {
        // Answers the oldest open fetch, which is the one begun when the flow started.
        ScriptedSubscriptions::answerFromAnotherThread(fabric->service->fetches, list);
        settle();
    }
    // A slow drag that stands still before it lifts: no glide follows.
    void dragAndLift(const QPointF& from, const QPointF& to)
    {
        touch.drag(from, to, 200ms, 8, false);
        touch.advance(500ms);
        touch.release(to);
    }
    // Once the rows have faded in.
    QImage picture(const QString& name) const
    {
        // Waits out the table's update animation plus a margin, then forces layout, so the render
        // shows final geometry. The image is saved to the output directory. It is drawn at scale
        // 2, which is why pixel checks double their coordinates.
        testsupport::spin(kit::TableView::updateAnimationDuration + 100ms);
        window->runLayoutPass();
        const QImage image = kittest::render(window.get(), 2);
        EXPECT_TRUE(image.save(QDir(testsupport::outputDir()).filePath(name)));
        return image;
    }

    std::shared_ptr<Fabric> fabric = std::make_shared<Fabric>();
    kit::ViewController root;
    kit::View* source = nullptr;
    std::unique_ptr<kit::Window> window;
    std::shared_ptr<app::SubscriptionsCoordinator> coordinator;
    // Starts unbound and is rebound to the window in the constructor.
    TouchDriver touch{nullptr};
};

class PhoneFlow : public ::testing::Test {
protected:
    // Each PhoneFlow test gets a fresh phone flow, built before its body runs, with the first
    // fetch still open.
    Flow flow{kit::DeviceProfile::phone()};
};

// --- the cell --------------------------------------------------------------------------------

TEST(SubscriptionCellTest, CountTextAndChevronFollowTheCounts)
{
    // Count text shows original plus new, with " + new" appended only when new is positive. An
    // absent count counts as 0. Examples: absent and 1 gives "1 photo + 1" in the singular; 5 and
    // -2 gives "3 photos" with no suffix or chevron.
    const struct {
        const char* name;
        std::optional<qint64> original;
        std::optional<qint64> fresh;
        QString text;
        bool chevron;
    } rows[] = {
        {"ten and three new", 10, 3, "13 photos + 3", true},
        {"one new only", std::nullopt, 1, "1 photo + 1", true},
        {"none new", 10, 0, "10 photos", false},
        {"new absent", 10, std::nullopt, "10 photos", false},
        {"both absent", std::nullopt, std::nullopt, "0 photos", false},
        {"a negative new count", 5, -2, "3 photos", false},
    };
    // One cell is reused across rows, so each setSubscription must reset both the text and the
    // chevron's visibility.
    app::SubscriptionCell cell;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        cell.setSubscription(subscription("a", "Title", row.original, row.fresh));
        EXPECT_EQ(cell.countLabel()->text(), row.text);
        EXPECT_EQ(!cell.indicatorView()->isHidden(), row.chevron);
        // The chevron is the accessory view in every case; only its hidden flag changes.
        EXPECT_EQ(cell.accessoryView(), cell.indicatorView());
    }
}

// The label follows the process time zone in force when setSubscription runs. Each row sets TZ and
// calls tzset before formatting the same UTC moment. At +14, Kiritimati moves it onto the next
// day.
TEST(SubscriptionCellTest, TheDateShowsInTheDeviceTimeZone)
{
    const QByteArray previous = qgetenv("TZ");
    const struct {
        const char* zone;
        QString text;
    } rows[] = {
        {"UTC", "05.03.2023 14:07"},
        {"Europe/Berlin", "05.03.2023 15:07"},
        {"Asia/Tokyo", "05.03.2023 23:07"},
        {"America/New_York", "05.03.2023 09:07"},
        {"Pacific/Kiritimati", "06.03.2023 04:07"},
    };
    app::SubscriptionCell cell;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.zone);
        qputenv("TZ", row.zone);
        tzset();
        cell.setSubscription(subscription("a", "Title"));
        EXPECT_EQ(cell.dateLabel()->text(), row.text);
    }
    // Restores TZ exactly, unsetting it if it was absent, so later tests format in the original
    // zone.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}

// --- the view model --------------------------------------------------------------------------

TEST(SubscriptionsViewModelTest, LoadsOnceAtCreationAndHoldsAnEarlyFailureForTheScreen)
{
    auto service = std::make_shared<ScriptedSubscriptions>();
    auto router = std::make_shared<apptest::FakeRouter>();
    auto viewModel = app::SubscriptionsViewModelImpl::create(app::MainRouter(router), service);
    EXPECT_TRUE(viewModel->isLoading().value());
    EXPECT_EQ(viewModel->snapshot().value().numberOfSections(), 0);
    ASSERT_EQ(service->fetches.size(), 1u);
    // isLoading is checked after the join with no event loop run, so the reply must be applied by
    // the time the completion returns.
    ScriptedSubscriptions::answerFromAnotherThread(service->fetches, QList<core::Subscription>{});
    EXPECT_FALSE(viewModel->isLoading().value());
    EXPECT_EQ(viewModel->snapshot().value().numberOfSections(), 1) << "an empty list gives section 0";
    EXPECT_EQ(viewModel->snapshot().value().numberOfItems(), 0);

    // Without a token the first load fails before anyone listens; the first observer hears it,
    // a second does not.
    service->hasToken = false;
    // With no token, the fetch fails inside create, before anyone subscribes to error(). The
    // failure is held for the first subscriber only. Later failures, such as the delete below,
    // reach every current subscriber.
    auto failing = app::SubscriptionsViewModelImpl::create(app::MainRouter(router), service);
    EXPECT_FALSE(failing->isLoading().value());
    std::vector<QString> first;
    std::vector<QString> second;
    rx::Subscription a = failing->error().subscribe([&](const QString& text) { first.push_back(text); });
    rx::Subscription b = failing->error().subscribe([&](const QString& text) { second.push_back(text); });
    EXPECT_EQ(first, std::vector<QString>{kMissingToken});
    EXPECT_TRUE(second.empty());
    // This delete also fails inside the call, since hasToken is still false.
    failing->deleteSubscription(subscription("a", "A"));
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 1u) << "later failures reach every observer";
    a.dispose();
    b.dispose();
}

// Only a positive newCount routes to a List. That route carries the same subscription and is
// animated. close routes a Dismiss.
TEST(SubscriptionsViewModelTest, OpensOnlySubscriptionsWithNewPhotosAndClosesTheFlow)
{
    auto service = std::make_shared<ScriptedSubscriptions>();
    auto router = std::make_shared<apptest::FakeRouter>();
    auto viewModel = app::SubscriptionsViewModelImpl::create(app::MainRouter(router), service);
    const struct {
        const char* name;
        std::optional<qint64> fresh;
        bool opens;
    } rows[] = {{"absent", std::nullopt, false}, {"zero", 0, false}, {"one", 1, true}, {"many", 40, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so a row that must not open is checked against zero routes.
        router->triggered.clear();
        viewModel->openSubscription(subscription("a", "A", 10, row.fresh));
        ASSERT_EQ(router->triggered.size(), row.opens ? 1u : 0u);
        if (row.opens) {
            const auto* list = std::get_if<app::route::List>(&router->triggered[0].first);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->subscription.newCount, row.fresh);
            EXPECT_TRUE(router->triggered[0].second) << "animated";
        }
    }
    router->triggered.clear();
    viewModel->close();
    ASSERT_EQ(router->triggered.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<app::route::Dismiss>(router->triggered[0].first));
}

// makeSnapshot gives each equal subscription its own row, numbering equal entries 0, 1, 2 in reply
// order so their identifiers differ. B is unequal to the others, so its occurrence is 0.
TEST(SubscriptionsViewModelTest, EqualEntriesEachKeepARowInReplyOrder)
{
    core::SubscriptionNotification delivery;
    delivery.timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    core::Subscription a = subscription("a", "A");
    a.list = {delivery};
    // Equal to `a`: deliveries compare by their time alone.
    core::Subscription aWithOtherPhotos = a;
    aWithOtherPhotos.list[0].photos = {apptest::photoAt(7, 59.9, 30.3)};
    // Guards the premise: if deliveries compared their photos too, this test would not cover equal
    // entries.
    ASSERT_EQ(a, aWithOtherPhotos);
    const core::Subscription b = subscription("b", "B");
    const app::SubscriptionsSnapshot snapshot =
        app::SubscriptionsViewModelImpl::makeSnapshot({a, b, aWithOtherPhotos, a});
    ASSERT_EQ(snapshot.numberOfItems(), 4);
    const std::vector<app::SubscriptionRow> rows = snapshot.itemIdentifiers();
    const std::vector<std::pair<QString, int>> expected{{"A", 0}, {"B", 0}, {"A", 1}, {"A", 2}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].subscription.title, expected[i].first) << "row " << i;
        EXPECT_EQ(rows[i].occurrence, expected[i].second) << "row " << i;
    }
}

// --- the screen in its flow ------------------------------------------------------------------

TEST_F(PhoneFlow, RowsShowTitlesCountsDatesAndChevronsOnTheDarkScreen)
{
    app::SubscriptionsVC* screen = flow.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->activityIndicator()->isAnimating()) << "the first load runs";
    EXPECT_EQ(flow.navigation()->navigationBar()->title(), "Subscriptions");
    EXPECT_TRUE(flow.navigation()->navigationBar()->showsLargeTitle());

    flow.load({subscription("a", "Nevsky Prospekt, Saint Petersburg, Russia", 10, 3),
               subscription("b", "05.03.2023 14:07", 7, std::nullopt),
               subscription("c", QString("A title long enough to wrap onto a second line at the width of a phone, ").repeated(2), 2, 0)});
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(screen->activityIndicator()->isHidden());
    ASSERT_EQ(flow.table()->numberOfRows(0), 3);
    EXPECT_EQ(flow.cell(0)->countLabel()->text(), "13 photos + 3");
    EXPECT_TRUE(flow.cell(0)->indicatorView()->isVisible());
    EXPECT_EQ(flow.cell(1)->countLabel()->text(), "7 photos");
    EXPECT_FALSE(flow.cell(1)->indicatorView()->isVisible());

    // The wrapping title makes a taller row; the small labels stay 24 points under its last line.
    app::SubscriptionCell* tall = flow.cell(2);
    // The wrapped title adds more than 15 points of height. The -1 terms undo QRect's inclusive
    // bottom, so the gap under the title is 24 points and the bottom margin is 8.
    EXPECT_GT(flow.table()->rectForRow({0, 2}).height(), flow.table()->rectForRow({0, 1}).height() + 15);
    EXPECT_EQ(tall->countLabel()->geometry().top() - tall->titleLabel()->geometry().bottom() - 1, 24);
    EXPECT_EQ(tall->dateLabel()->geometry().top(), tall->countLabel()->geometry().top());
    EXPECT_EQ(tall->height() - tall->countLabel()->geometry().bottom() - 1, 8);

    flow.window->runLayoutPass();
    const QImage image = flow.picture("subscriptions-phone.png");
    // A point 60 points above the bottom of the window lies below the three rows, where only the
    // dark background shows.
    const QPoint empty = (QPointF(flow.window->width() / 2.0, flow.window->height() - 60) * 2).toPoint();
    EXPECT_TRUE(uitest::near(image.pixelColor(empty), kNearBlack)) << image.pixelColor(empty).name().toStdString();
    app::SubscriptionCell* first = flow.cell(0);
    // Thresholds are loose counts of light pixels, enough to show that text and the chevron were
    // drawn white. The row with no new photos must have none where its chevron would be.
    EXPECT_GT(whitePixels(image, first->titleLabel()), 100) << "white title text";
    EXPECT_GT(whitePixels(image, first->countLabel()), 20) << "white count text";
    EXPECT_GT(whitePixels(image, first->indicatorView()), 4) << "a white chevron";
    EXPECT_EQ(whitePixels(image, flow.cell(1)->indicatorView()), 0) << "no chevron without new photos";
}

// The fabric routes to a fake router, so the tap's route is seen without a push. Row 0 has
// newCount 0 and must trigger nothing. The driver clock moves a second before the second tap.
TEST(SubscriptionsFlowTest, ATapOpensOnlyARowWithNewPhotos)
{
    auto routes = std::make_shared<apptest::FakeRouter>();
    Flow flow(kit::DeviceProfile::phone(), routes);
    flow.load({subscription("a", "A", 10, 0), subscription("b", "B", 10, 2)});
    flow.touch.tap(flow.rowPoint(0, 100));
    EXPECT_TRUE(routes->triggered.empty());
    flow.touch.advance(1s);
    flow.touch.tap(flow.rowPoint(1, 100));
    ASSERT_EQ(routes->triggered.size(), 1u);
    const auto* list = std::get_if<app::route::List>(&routes->triggered[0].first);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->subscription.id, "b");
}

TEST_F(PhoneFlow, ATapOnARowWithNewPhotosPushesItsPhotosAndBackReturnsToTheList)
{
    core::Subscription withPhotos = subscription("b", "Nevsky Prospekt, 28", 10, 2);
    // Timestamps differ by the id, so each delivery becomes its own section holding one photo.
    for (const qint64 id : {7, 8}) {
        core::SubscriptionNotification delivery;
        delivery.timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'000 + id, Qt::UTC);
        delivery.photos.append(core::Photo{.id = id});
        withPhotos.list.append(delivery);
    }
    flow.load({withPhotos});
    app::SubscriptionsVC* list = flow.screen();
    flow.touch.tap(flow.rowPoint(0, 100));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return qobject_cast<app::SubscriptionsPhotosVC*>(flow.navigation()->topViewController()) != nullptr; }));
    auto* photos = qobject_cast<app::SubscriptionsPhotosVC*>(flow.navigation()->topViewController());
    EXPECT_EQ(flow.navigation()->viewControllers().size(), 2u);
    EXPECT_EQ(flow.navigation()->navigationBar()->title(), withPhotos.title);
    // The photos screen fills its collection view after the push, so the test waits for two
    // sections.
    ASSERT_TRUE(testsupport::waitUntil([&] { return photos->collectionView()->numberOfSections() == 2; }));
    EXPECT_EQ(photos->collectionView()->numberOfItems(1), 1);

    QWidget* back = flow.navigation()->navigationBar()->backButton();
    ASSERT_TRUE(back && back->isVisible());
    flow.touch.advance(1s);
    flow.touch.tap(TouchDriver::inWindow(back, QRectF(back->rect()).center()));
    // Back pops to the same list controller instance, leaving one controller on the stack.
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow.navigation()->topViewController() == list; }));
    EXPECT_EQ(flow.navigation()->viewControllers().size(), 1u);
}

// A held drag from x 370 to 40 across row 1 is a full swipe and deletes at once. The indicator
// runs until the delete reply arrives. The reply's list then replaces the table and closes the
// swipe.
TEST_F(PhoneFlow, AFullMouseSwipeDeletesAndTheReplyReplacesTheList)
{
    const QList<core::Subscription> three{subscription("a", "A"), subscription("b", "B"), subscription("c", "C")};
    flow.load(three);
    flow.dragAndLift(flow.rowPoint(1, 370), flow.rowPoint(1, 40));
    ASSERT_EQ(flow.fabric->service->deleted.size(), 1u) << "a full swipe deletes without a tap";
    EXPECT_EQ(flow.fabric->service->deleted[0].id, "b");
    flow.settle();
    EXPECT_TRUE(flow.screen()->activityIndicator()->isAnimating());

    ScriptedSubscriptions::answerFromAnotherThread(flow.fabric->service->deletes, QList<core::Subscription>{three[0], three[2]});
    flow.settle();
    EXPECT_EQ(flow.titles(), (std::vector<QString>{"A", "C"}));
    EXPECT_FALSE(flow.table()->swipedRow());
    EXPECT_FALSE(flow.screen()->activityIndicator()->isAnimating());
}

// A finger moved only to 280 opens the row without deleting. The action's centre lies half the
// swipe offset in from the table's right edge, and there the picture must be exactly red. Deletion
// waits for the tap.
TEST_F(PhoneFlow, AFingerRevealsTheRedDeleteAndATapOnItDeletes)
{
    flow.load({subscription("a", "A"), subscription("b", "B")});
    flow.touch.fingerDown(1, flow.rowPoint(0, 370).toPoint());
    flow.touch.fingerMove(1, flow.rowPoint(0, 340).toPoint());
    flow.touch.fingerMove(1, flow.rowPoint(0, 280).toPoint());
    flow.touch.fingerUp(1, flow.rowPoint(0, 280).toPoint());
    // Waits for the swipe to finish opening before reading its offset.
    testsupport::spin(kit::TableView::swipeAnimationDuration + 50ms);
    ASSERT_EQ(flow.table()->swipedRow(), (kit::IndexPath{0, 0}));
    const qreal open = flow.table()->swipeOffset();
    const QImage image = flow.picture("subscriptions-swipe-phone.png");
    const QPointF action = flow.rowPoint(0, flow.table()->width() - open / 2);
    EXPECT_EQ(image.pixelColor((action * 2).toPoint()), kDeleteRed);
    EXPECT_TRUE(flow.fabric->service->deleted.empty());

    flow.touch.tap(action);
    ASSERT_EQ(flow.fabric->service->deleted.size(), 1u);
    EXPECT_EQ(flow.fabric->service->deleted[0].id, "a");
}

// Two failure paths. Without a token, the delete fails inside the call. With one, the scripted
// reply carries an error whose text becomes the toast. Either way the swipe closes, the row
// returns to x 0, the list keeps both rows, and the indicator stops.
TEST_F(PhoneFlow, AFailedDeleteShowsItsToastAndTheRowComesBack)
{
    flow.load({subscription("a", "A"), subscription("b", "B")});
    const struct {
        const char* name;
        bool hasToken;
        QString toast;
    } rows[] = {
        {"no push token in this run", false, kMissingToken},
        {"the function fails", true, "The service is currently unavailable."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        flow.fabric->service->hasToken = row.hasToken;
        flow.dragAndLift(flow.rowPoint(0, 370), flow.rowPoint(0, 40));
        flow.settle();
        // Only the path with a token has a queued completion to answer.
        if (row.hasToken)
            ScriptedSubscriptions::answerFromAnotherThread(flow.fabric->service->deletes,
                                                           base::failure(base::Error("functions", 14, row.toast)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return toastShown(flow.window.get(), row.toast); }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !flow.table()->swipedRow(); }));
        EXPECT_EQ(flow.cell(0)->geometry().left(), 0) << "the row is back in place";
        EXPECT_EQ(flow.titles(), (std::vector<QString>{"A", "B"}));
        EXPECT_FALSE(flow.screen()->activityIndicator()->isAnimating());
    }
}

// The failure comes from the real decoder, so the toast shows whatever its localizedDescription
// is. The table ends with no rows.
TEST_F(PhoneFlow, AMalformedReplyShowsTheDecodingFailureAndAnEmptyTable)
{
    // A subscription without its title: the whole reply fails to decode.
    const QJsonObject malformed = QJsonDocument::fromJson(R"({"subscriptions":[{"id":"a","params":{"method":"m","params":"p"},
        "token":"t","url":"u","v":1,"date":1700000000,"list":[]}]})").object();
    const ListResult result = core::SubscriptionsService::subscriptions(backend::HTTPSCallableResult{malformed});
    ASSERT_FALSE(result.has_value());
    ScriptedSubscriptions::answerFromAnotherThread(flow.fabric->service->fetches, result);
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastShown(flow.window.get(), result.error().localizedDescription()); }));
    EXPECT_EQ(flow.table()->numberOfRows(0), 0);
    EXPECT_FALSE(flow.screen()->activityIndicator()->isAnimating());
}

// Equal entries must not collide as row identifiers, and the Qt warnings captured during load must
// stay empty. Deleting the third row sends a subscription equal to a.
TEST_F(PhoneFlow, EqualEntriesInAReplyShowAsRowsOfTheirOwnAndEachCanBeDeleted)
{
    // A capture-free handler is needed for qInstallMessageHandler, so the list is static. It is
    // cleared so a repeated run starts empty.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings.append(text);
    });
    const core::Subscription a = subscription("a", "A");
    flow.load({a, subscription("b", "B"), a});
    // The previous handler is restored straight after load, so only warnings from loading are
    // captured.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(' ').toStdString();
    ASSERT_EQ(flow.table()->numberOfRows(0), 3);
    EXPECT_EQ(flow.titles(), (std::vector<QString>{"A", "B", "A"}));
    EXPECT_EQ(flow.cell(2)->titleLabel()->text(), "A");
    flow.dragAndLift(flow.rowPoint(2, 370), flow.rowPoint(2, 40));
    ASSERT_EQ(flow.fabric->service->deleted.size(), 1u);
    EXPECT_EQ(flow.fabric->service->deleted[0], a);
}

// Built without Flow, so the coordinator gets no source view. The failure fires during start,
// before the screen shows, yet its toast must still reach the window.
TEST(SubscriptionsFlowTest, WithoutATokenTheListOpensEmptyWithTheToast)
{
    nav::setAnimationsEnabled(false);
    auto fabric = std::make_shared<Fabric>();
    fabric->service->hasToken = false;
    kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
    kit::Window window;
    kit::ViewController root;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    auto coordinator = std::make_shared<app::SubscriptionsCoordinator>(fabric, nullptr);
    coordinator->start();
    root.present(coordinator->rootViewController(), false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastShown(&window, kMissingToken); }));
    auto* screen = qobject_cast<app::SubscriptionsVC*>(coordinator->navigationController()->topViewController());
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
    // Locals are destroyed in reverse order, so root goes before window, and the window must drop
    // it first.
    window.setRootViewController(nullptr);
}

// --- the coordinator -------------------------------------------------------------------------

TEST_F(PhoneFlow, OnAPhoneTheFlowCoversTheScreenWithAWhiteTintedDarkBar)
{
    nav::NavigationController* navigation = flow.navigation();
    EXPECT_EQ(navigation->modalPresentationStyle(), kit::ModalPresentationStyle::fullScreen);
    EXPECT_EQ(flow.root.presentedViewController(), navigation);
    EXPECT_EQ(navigation->view()->size(), flow.window->size());
    EXPECT_EQ(navigation->navigationBar()->tintColor(), QColor(Qt::white));
    EXPECT_EQ(navigation->navigationBar()->backgroundColor(), kNearBlack);
}

TEST_F(PhoneFlow, RoutesItDoesNotServeChangeNothingAndCloseEndsTheWholeFlow)
{
    // These routes leave the stack at the list screen and present nothing. Main is skipped because
    // it is the route the flow starts with.
    const app::MainRoute unserved[] = {app::route::Subscriptions{flow.source}, app::route::Favorites{},
                                       app::route::Main{}};
    app::SubscriptionsVC* screen = flow.screen();
    for (const app::MainRoute& route : unserved) {
        if (std::holds_alternative<app::route::Main>(route))
            continue; // the first route; performed once
        flow.coordinator->trigger(route, false);
        flow.settle();
        EXPECT_EQ(flow.navigation()->topViewController(), screen) << "route " << route.index();
        EXPECT_EQ(flow.navigation()->viewControllers().size(), 1u) << "route " << route.index();
        EXPECT_EQ(flow.navigation()->presentedViewController(), nullptr) << "route " << route.index();
    }

    // A tap on the close button.
    QWidget* close = flow.navigation()->navigationBar()->viewFor(screen->closeButton());
    ASSERT_NE(close, nullptr);
    // The close button sits within 60 points of the window's right edge. A tap on it dismisses the
    // whole flow from root.
    EXPECT_GT(TouchDriver::inWindow(close, QPointF()).x(), flow.window->width() - 60) << "at the right edge";
    flow.touch.tap(TouchDriver::inWindow(close, QRectF(close->rect()).center()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow.root.presentedViewController() == nullptr; }));
}

TEST_F(PhoneFlow, ThePhotoLocationSheetOpensAboveTheListAndDismissClosesOnlyTheSheet)
{
    qputenv("YESTERMAP_MAP_STYLE_URL", "builtin:basemap");
    const core::Photo photo = apptest::photoAt(7, 59.94, 30.31);
    // The fabric makes the sheet's view model for photo 7, and the sheet is presented over the
    // navigation controller.
    flow.coordinator->trigger(app::route::PhotoLocation{std::make_shared<apptest::RecordingDelegate>(), photo,
                                                        {photo, apptest::photoAt(8, 59.95, 30.32)}},
                              false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow.navigation()->presentedViewController() != nullptr; }));
    EXPECT_NE(qobject_cast<app::PhotoLocationVC*>(flow.navigation()->presentedViewController()), nullptr);
    EXPECT_EQ(flow.fabric->photoLocations, std::vector<qint64>{7});

    // Dismiss closes only the sheet; the list stays presented by root.
    flow.coordinator->trigger(app::route::Dismiss{}, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow.navigation()->presentedViewController() == nullptr; }));
    flow.settle();
    EXPECT_EQ(flow.root.presentedViewController(), flow.navigation()) << "the list stays open";
}

// On a tablet, the same controller is a popover anchored to the full bounds of the 36-point
// source, with any arrow direction and no adaptation to full screen. It is narrower than the
// window.
TEST(SubscriptionsFlowTest, OnATabletTheFlowIsAPopoverPointingAtItsSource)
{
    Flow flow(kit::DeviceProfile::tablet());
    nav::NavigationController* navigation = flow.navigation();
    EXPECT_EQ(navigation->modalPresentationStyle(), kit::ModalPresentationStyle::popover);
    kit::PopoverPresentationController* popover = navigation->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->sourceView(), flow.source);
    EXPECT_EQ(popover->sourceRect(), QRectF(0, 0, 36, 36));
    EXPECT_EQ(popover->permittedArrowDirections(), kit::anyArrowDirection);
    EXPECT_FALSE(popover->adaptsToFullScreen());
    EXPECT_TRUE(popover->arrowDirection().has_value());
    EXPECT_LT(navigation->view()->width(), flow.window->width());

    flow.load({subscription("a", "Nevsky Prospekt, Saint Petersburg, Russia", 10, 3),
               subscription("b", "Palace Square, Saint Petersburg, Russia", 4, std::nullopt)});
    flow.window->runLayoutPass();
    const QImage image = flow.picture("subscriptions-tablet-popover.png");
    const QRectF panel(TouchDriver::inWindow(navigation->view(), QPointF()), navigation->view()->size());
    // Inside the panel, 40 points above its bottom, is dark. The window's top right, outside the
    // panel, must differ from that dark even with a tolerance of 40.
    const QPoint inside = ((panel.bottomLeft() + QPointF(panel.width() / 2, -40)) * 2).toPoint();
    EXPECT_TRUE(uitest::near(image.pixelColor(inside), kNearBlack)) << image.pixelColor(inside).name().toStdString();
    const QPoint outside = (QPointF(flow.window->width() - 20, 20) * 2).toPoint();
    EXPECT_FALSE(uitest::near(image.pixelColor(outside), kNearBlack, 40)) << "the map's place stays visible";
    EXPECT_TRUE(panel.contains(TouchDriver::inWindow(flow.cell(0), QPointF(4, 4))));
}

} // namespace
