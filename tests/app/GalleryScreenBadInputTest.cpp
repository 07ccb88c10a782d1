// The gallery screen over its real view model when the outside goes wrong: images that fail,
// are huge or are not images, and saves that end after the screen closed.
#include "GalleryFakes.h"
#include "GalleryScreenFakes.h"
#include "LoopbackServer.h"
#include "TestImages.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/Scenes/Gallery/GalleryProcessorService.h"
#include "app/Scenes/Gallery/GalleryVC.h"
#include "app/Scenes/Gallery/GalleryViewModelImpl.h"

#include "base/Error.h"
#include "kit/ActivityIndicator.h"
#include "kit/CollectionView.h"
#include "kit/Label.h"
#include "kit/Window.h"
#include "navigation/Router.h"
#include "ui/Components/AlertView.h"

#include <QPointer>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Takes every route and does nothing with it.
class IgnoringRouter final : public nav::Router<app::MainRoute> {
public:
    // Ignores the route, the animation flag and the completion, which is never called, so the
    // gallery's navigation goes nowhere.
    void trigger(const app::MainRoute&, bool, nav::TriggerCompletion) override {}
};

// The gallery over a real view model with fake favourites and photo library, presented full screen.
struct RealGallery {
    std::shared_ptr<IgnoringRouter> router = std::make_shared<IgnoringRouter>();
    std::shared_ptr<app::GalleryProcessorService> processor = std::make_shared<app::GalleryProcessorService>();
    std::shared_ptr<apptest::FakeFavoritesProvider> favorites = std::make_shared<apptest::FakeFavoritesProvider>();
    std::shared_ptr<apptest::FakeLibraryProcessor> library = std::make_shared<apptest::FakeLibraryProcessor>();
    std::unique_ptr<kit::Window> window = uitest::makeKeyWindow();
    kit::ViewController root;
    QPointer<app::GalleryVC> screen;
    // Only a weak reference: the screen holds the model, and the third test checks that it expires
    // once the screen is deleted.
    std::weak_ptr<app::GalleryViewModel> viewModel;

    RealGallery(const core::Photo& initial, const QList<core::Photo>& list)
    {
        window->setRootViewController(&root);
        window->runLayoutPass();
        auto model = app::GalleryViewModelImpl::create(app::MainRouter(router), processor, favorites, library, initial,
                                                       list, true);
        viewModel = model;
        // Moving the model in leaves this fixture with no strong reference of its own.
        screen = new app::GalleryVC(std::move(model));
        root.present(screen, false);
        // Waits up to 3 s for a first visible cell, so each test starts with the pages laid out.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !screen->collectionView()->visibleCells().empty(); }, 3s));
    }
    ~RealGallery()
    {
        // screen is a QPointer, so once a test has deleted the screen it reads null and this
        // delete does nothing.
        delete screen.data();
        // Members are destroyed in reverse order, so root goes before window; the window lets go
        // of it first.
        window->setRootViewController(nullptr);
    }
};

TEST(GalleryScreenBadInputTest, PagesWhoseImagesFailAreHugeOrAreNotImagesStillCountAsShown)
{
    testsupport::LoopbackServer server;
    // /missing has no route; the others answer with a page that is not an image, a huge image,
    // bytes labelled JPEG that are not an image, and a small good PNG.
    server.route(QStringLiteral("/html"), {.contentType = "text/html", .body = "<html><body>Not found</body></html>"});
    server.route(QStringLiteral("/huge"), {.contentType = "image/jpeg", .body = testimages::jpegClaiming({60000, 60000})});
    server.route(QStringLiteral("/garbage"), {.contentType = "image/jpeg", .body = QByteArray(4096, '\x5a')});
    server.route(QStringLiteral("/good"), {.contentType = "image/png", .body = testimages::encoded({64, 48}, Qt::red)});
    const char* paths[] = {"/missing", "/html", "/huge", "/garbage", "/good"};
    QList<core::Photo> photos;
    for (const char* path : paths) {
        const QUrl url(server.baseAddress() + QString::fromLatin1(path));
        // Ids run 1 to 5 in path order, and each photo uses one address for both its file and its
        // thumbnail.
        photos.append(apptest::galleryPhoto(photos.size() + 1, url, url));
    }
    RealGallery gallery(photos.first(), photos);
    kit::CollectionView* collection = gallery.screen->collectionView();
    ASSERT_EQ(collection->numberOfItems(0), 5);
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(paths[page]);
        // Each page is brought into view without animation, then the test waits up to 5 s for the
        // processor to list its id; a page whose load failed must be listed too.
        collection->scrollToItem({0, page}, kit::ScrollPosition::centeredHorizontally, false);
        const qint64 id = photos[page].id;
        EXPECT_TRUE(testsupport::waitUntil([&] { return gallery.processor->shownPhotos().contains(id); }, 5s))
            << "every finished load is recorded, also one without an image";
    }
    EXPECT_FALSE(gallery.screen->activityIndicator()->isAnimating());
}

TEST(GalleryScreenBadInputTest, AListOfOnePhotoAndAnEmptyListOpenOnOnePage)
{
    const core::Photo photo = apptest::galleryPhoto(3);
    const QList<core::Photo> lists[] = {{photo}, {}};
    for (const QList<core::Photo>& list : lists) {
        SCOPED_TRACE(list.size());
        RealGallery gallery(photo, list);
        kit::CollectionView* collection = gallery.screen->collectionView();
        // Two sections of one item each, one page and one thumbnail; the empty list still shows
        // the opening photo.
        ASSERT_EQ(collection->numberOfSections(), 2);
        EXPECT_EQ(collection->numberOfItems(0), 1);
        EXPECT_EQ(collection->numberOfItems(1), 1);
        EXPECT_NE(collection->cellForItem({0, 0}), nullptr);
    }
}

TEST(GalleryScreenBadInputTest, SavesThatEndLateNeitherCrashNorLeaveTheSpinnerTurning)
{
    const QList<core::Photo> photos = apptest::galleryPhotos(2);
    RealGallery gallery(photos.first(), photos);
    // A strong reference for the test's calls; it must be dropped before the expiry check below.
    auto model = gallery.viewModel.lock();
    ASSERT_TRUE(model);
    kit::ActivityIndicator* spinner = gallery.screen->activityIndicator();

    // Two saves at once, both failing from the library's thread: the first answer stops the spinner.
    model->saveToLibrary(photos[0]);
    model->saveToLibrary(photos[1]);
    EXPECT_TRUE(testsupport::waitUntil([&] { return spinner->isAnimating(); }, 1s));
    // takeCompletion hands over the saved completions one at a time; each is called on its own
    // thread and joined, so the answer arrives off the main thread.
    for (int i = 0; i < 2; ++i) {
        auto completion = gallery.library->takeCompletion();
        ASSERT_TRUE(completion);
        std::thread([completion] { completion(std::unexpected(base::Error{QStringLiteral("test"), 1, QStringLiteral("Disk full")})); }).join();
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return !spinner->isAnimating(); }, 1s));
    // Two banners, one per failure, each with the error's message.
    EXPECT_TRUE(testsupport::waitUntil([&] { return uitest::banners(gallery.screen->view()).size() == 2; }, 1s));
    for (const ui::AlertView* banner : uitest::banners(gallery.screen->view()))
        EXPECT_EQ(banner->label()->text(), QStringLiteral("Disk full"));

    // One more save, answered after the screen closed.
    model->saveToLibrary(photos[0]);
    auto late = gallery.library->takeCompletion();
    ASSERT_TRUE(late);
    // Without this reset the test's own reference would keep the model alive and the expiry check
    // would fail.
    model.reset();
    delete gallery.screen.data();
    EXPECT_TRUE(gallery.viewModel.expired()) << "the screen owned its view model";
    // {} is a success value; it reaches a completion whose view model and screen are gone.
    std::thread([late] { late({}); }).join();
    // Gives anything the completion posted to the main thread time to run, so a crash would show
    // inside this test.
    testsupport::spin(100ms);
}

} // namespace
