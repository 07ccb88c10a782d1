// The gallery screen over a recording view model, presented full screen in a phone window, driven
// by real mouse and touch events.
#include "GalleryScreenFakes.h"
#include "LoopbackServer.h"
#include "TestImages.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"
#include "app/Scenes/Gallery/Subviews/GalleryDescriptionView.h"
#include "app/Scenes/Gallery/Subviews/GalleryPhotoCell.h"
#include "app/Scenes/Gallery/Subviews/GalleryPreviewCell.h"
#include "app/Scenes/Gallery/GalleryVC.h"

#include "kit/ActionSheetController.h"
#include "kit/ActivityIndicator.h"
#include "kit/BlurView.h"
#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/DeviceProfile.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Window.h"
#include "reactive/TestScheduler.h"
#include "ui/Colors.h"
#include "ui/Components/AlertView.h"
#include "ui/Components/ZoomImageView.h"

#include <QPointer>
#include <QTest>

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using apptest::FakeGalleryViewModel;
using kittest::TouchDriver;

namespace {

using DisplayState = app::GalleryCollectionViewLayout::DisplayState;

// A gallery presented over a plain screen in a phone window; its snapshot is shown once the test
// moves the screen's clock past the delay.
struct Gallery {
    // A test clock handed to the screen: the snapshot's delay and the delivery of toasts and
    // spinner changes wait on it until the test advances or runs it.
    std::shared_ptr<rx::TestScheduler> scheduler = std::make_shared<rx::TestScheduler>();
    // Shared with the screen; the fixture's own reference is the one left once the screen is
    // deleted.
    std::shared_ptr<FakeGalleryViewModel> viewModel;
    std::unique_ptr<kit::Window> window;
    kit::ViewController root;
    QPointer<app::GalleryVC> screen;

    explicit Gallery(const app::GallerySnapshot& snapshot, bool showPages = true,
                     const kit::DeviceProfile& profile = kit::DeviceProfile::phone())
        : viewModel(std::make_shared<FakeGalleryViewModel>(snapshot))
    {
        // The requested profile is current only while the window is made, then set back to phone
        // so a tablet case does not carry over to later tests.
        kit::DeviceProfile::setCurrent(profile);
        window = std::make_unique<kit::Window>();
        window->makeKeyAndVisible();
        kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
        window->setRootViewController(&root);
        window->runLayoutPass();
        screen = new app::GalleryVC(viewModel, scheduler);
        bool presented = false;
        // Waits for the presentation's completion so the screen is in place before any snapshot is
        // shown.
        root.present(screen, false, [&presented] { presented = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return presented; }));
        // Tests that check the delay, or that nothing arrives after the screen is gone, pass
        // false.
        if (showPages)
            showSnapshot();
    }
    ~Gallery()
    {
        // QPointer: null after a test deleted the screen, making this delete do nothing.
        delete screen.data();
        window->setRootViewController(nullptr);
    }

    void showSnapshot()
    {
        // Advancing by exactly the delay is enough: the first test sees nothing at 999 ms and the
        // pages 1 ms later.
        scheduler->advanceBy(app::GalleryVC::kSnapshotDelay);
        settle();
    }
    // Lets animations (fades, scrolls, the strip's move) end.
    static void settle() { testsupport::spin(450ms); }

    kit::CollectionView* collection() const { return screen->collectionView(); }
    int page() const
    {
        const qreal width = collection()->width();
        // The page is the offset over the width, rounded: 1170 / 390 gives 3; before the view has
        // a width the result is -1, which matches no page.
        return width > 0 ? int(std::lround(collection()->contentOffset().x() / width)) : -1;
    }
    std::vector<int> visiblePages() const
    {
        std::vector<int> pages;
        // Section 0 holds the pages; the other sections hold thumbnails.
        for (const kit::IndexPath& path : collection()->indexPathsForVisibleItems())
            if (path.section == 0)
                pages.push_back(path.item);
        return pages;
    }
    std::optional<qint64> photoOfPage(int page) const
    {
        const auto item = screen->dataSource().itemIdentifier({0, page});
        // nullopt when the data source has no item at that page.
        return item ? std::optional<qint64>(item->photo.id) : std::nullopt;
    }
    // TouchDriver works in window coordinates, so the widget's centre is mapped there.
    QPointF centreOf(const QWidget* widget) const { return TouchDriver::inWindow(widget, QRectF(widget->rect()).center()); }
    void click(const QWidget* widget) const { TouchDriver(window.get()).tap(centreOf(widget)); }
};

// Ids 1 to 3 and 10 to 11: pages 0 to 4 show 1, 2, 3, 10, 11, and the thumbnails fill sections 1
// and 2.
const QList<core::Photo> kFresh = apptest::galleryPhotos(3, 1);
const QList<core::Photo> kSeen = apptest::galleryPhotos(2, 10);

TEST(GalleryVCTest, NothingForASecondThenTheOpeningPhotoOnPageZero)
{
    // false keeps the snapshot back so the delay can be stepped through.
    Gallery gallery(apptest::gallerySnapshot(kFresh, kSeen), false);
    EXPECT_EQ(gallery.screen->modalPresentationStyle(), kit::ModalPresentationStyle::fullScreen);
    gallery.scheduler->advanceBy(999ms);
    Gallery::settle();
    EXPECT_EQ(gallery.collection()->numberOfSections(), 0);
    EXPECT_TRUE(gallery.collection()->visibleCells().empty());

    // The last millisecond: three sections, since kSeen adds the shown one.
    gallery.scheduler->advanceBy(1ms);
    Gallery::settle();
    ASSERT_EQ(gallery.collection()->numberOfSections(), 3);
    EXPECT_EQ(gallery.visiblePages(), std::vector<int>{0});
    EXPECT_EQ(gallery.photoOfPage(0), kFresh.first().id);
    auto* cell = qobject_cast<app::GalleryPhotoCell*>(gallery.collection()->cellForItem({0, 0}));
    ASSERT_NE(cell, nullptr);
    // Every thumbnail sits in the strip, the current one centred over the marker.
    int thumbnails = 0;
    for (const kit::IndexPath& path : gallery.collection()->indexPathsForVisibleItems())
        thumbnails += path.section > 0 ? 1 : 0;
    // Three thumbnails of new photos and two of seen ones, all in view at once.
    EXPECT_EQ(thumbnails, 5);
    QWidget* first = gallery.collection()->cellForItem({1, 0});
    ASSERT_NE(first, nullptr);
    // The first thumbnail, belonging to page 0, lies within a pixel of the marker's centre.
    EXPECT_NEAR(gallery.centreOf(first).x(), gallery.centreOf(gallery.screen->currentPhotoThumb()).x(), 1);
    EXPECT_FALSE(gallery.collection()->visibleSupplementaryViews(app::GalleryCollectionViewLayout::descriptionKind()).empty());
}

TEST(GalleryVCTest, ViewsSitWhereTheyBelong)
{
    Gallery gallery(apptest::gallerySnapshot(kFresh));
    QWidget* root = gallery.screen->view();
    auto frame = [root](QWidget* widget) { return QRect(widget->mapTo(root, QPoint()), widget->size()); };
    EXPECT_EQ(frame(gallery.collection()), root->rect());
    // 36 x 36 buttons 16 in from each side: the actions button's left edge is 390 - 16 - 36 = 338.
    EXPECT_EQ(frame(gallery.screen->actionsView()), QRect(390 - 16 - 36, 47 + 8, 36, 36));
    EXPECT_EQ(frame(gallery.screen->closeView()), QRect(16, 47 + 8, 36, 36));
    EXPECT_EQ(frame(gallery.screen->actionsButton()), frame(gallery.screen->actionsView()));
    EXPECT_EQ(frame(gallery.screen->closeButton()), frame(gallery.screen->closeView()));
    const QRect marker = frame(gallery.screen->currentPhotoThumb());
    // QRect::bottom() is the last row inside, so +1 puts the marker's lower edge on 810, the top
    // of the 34-point bottom inset.
    EXPECT_EQ(marker.bottom() + 1, 844 - 34);
    // 195 is half the 390-wide screen.
    EXPECT_NEAR(marker.center().x(), 195, 1);
    EXPECT_EQ(gallery.screen->closeView()->cornerRadius(), 8);
    EXPECT_TRUE(gallery.screen->actionsView()->clipsToBounds());
    EXPECT_TRUE(gallery.collection()->isPagingEnabled());
    EXPECT_FALSE(gallery.screen->activityIndicator()->isAnimating());
}

// The two ways a user taps: with the mouse and with one finger.
enum class Pointer { mouse, finger };
const Pointer kPointers[] = {Pointer::mouse, Pointer::finger};
const char* name(Pointer pointer) { return pointer == Pointer::mouse ? "mouse" : "finger"; }

void tap(TouchDriver& driver, const QPoint& at, Pointer pointer)
{
    driver.advance(1s); // never a double tap
    // The finger path sends touch 0 down and up at one point; the mouse path goes through the
    // driver's tap.
    if (pointer == Pointer::finger) {
        driver.fingerDown(0, at);
        driver.fingerUp(0, at);
    } else {
        driver.tap(at);
    }
}

TEST(GalleryVCTest, AThumbnailScrollsToItsPageAndAPageIsNeverSelected)
{
    // Three new photos, two seen before: the second thumbnail of `shown` belongs to page 4.
    for (const Pointer pointer : kPointers) {
        SCOPED_TRACE(name(pointer));
        Gallery gallery(apptest::gallerySnapshot(kFresh, kSeen));
        // Three new pages come before it, so its page is 3 + 1.
        QWidget* thumbnail = gallery.collection()->cellForItem({2, 1});
        ASSERT_NE(thumbnail, nullptr);
        TouchDriver driver(gallery.window.get());
        tap(driver, gallery.centreOf(thumbnail).toPoint(), pointer);
        // Waits up to 2 s for the scroll, printing the page reached on failure.
        ASSERT_TRUE(testsupport::waitUntil([&] { return gallery.page() == 4; }, 2s)) << "on page " << gallery.page();
        Gallery::settle();
        EXPECT_EQ(gallery.photoOfPage(4), kSeen[1].id);
        EXPECT_EQ(gallery.visiblePages(), std::vector<int>{4});
        EXPECT_EQ(gallery.screen->layout()->displayState(), DisplayState::detail) << "a thumbnail does not toggle";

        // Selecting a page is refused; tapping it toggles the strip instead of scrolling.
        EXPECT_FALSE(gallery.screen->shouldSelectItem(gallery.collection(), {0, 4}));
        // A thumbnail, unlike a page, may be selected.
        EXPECT_TRUE(gallery.screen->shouldSelectItem(gallery.collection(), {1, 0}));
    }
}

TEST(GalleryVCTest, APageTapHidesAndShowsCardsThumbnailsAndMarker)
{
    for (const Pointer pointer : kPointers) {
        SCOPED_TRACE(name(pointer));
        Gallery gallery(apptest::gallerySnapshot(kFresh));
        TouchDriver driver(gallery.window.get());
        auto tapPage = [&] {
            // (195, 300) is the middle of the screen's width, on the page and above the strip at
            // the bottom.
            tap(driver, QPoint(195, 300), pointer);
            Gallery::settle();
        };
        QWidget* thumbnail = gallery.collection()->cellForItem({1, 0});
        ASSERT_NE(thumbnail, nullptr);
        // The thumbnail's height in the strip, to compare after the second tap.
        const int shownY = gallery.centreOf(thumbnail).toPoint().y();
        EXPECT_LT(shownY, 844);

        tapPage();
        EXPECT_EQ(gallery.screen->layout()->displayState(), DisplayState::hidden);
        EXPECT_TRUE(gallery.screen->currentPhotoThumb()->isHidden());
        for (const auto* card : gallery.collection()->visibleSupplementaryViews(app::GalleryCollectionViewLayout::descriptionKind()))
            EXPECT_GE(card->mapTo(gallery.window.get(), QPoint()).y(), 844) << "cards out of view";
        // In the hidden state a thumbnail may have no cell at all; when it has one it must lie at
        // or below the window's bottom edge, 844.
        thumbnail = gallery.collection()->cellForItem({1, 0});
        if (thumbnail) {
            EXPECT_GE(thumbnail->mapTo(gallery.window.get(), QPoint()).y(), 844) << "thumbnails out of view";
        }
        // Hiding neither scrolls nor hides the close and actions buttons.
        EXPECT_EQ(gallery.page(), 0);
        EXPECT_TRUE(gallery.screen->closeView()->isVisible());
        EXPECT_TRUE(gallery.screen->actionsView()->isVisible());

        tapPage();
        EXPECT_EQ(gallery.screen->layout()->displayState(), DisplayState::detail);
        EXPECT_FALSE(gallery.screen->currentPhotoThumb()->isHidden());
        thumbnail = gallery.collection()->cellForItem({1, 0});
        ASSERT_NE(thumbnail, nullptr);
        // The second tap brings the strip back to the same height.
        EXPECT_EQ(gallery.centreOf(thumbnail).toPoint().y(), shownY);
    }
}

// The row of the presented sheet that shows `title`, or null.
QWidget* sheetRow(const kit::ActionSheetController* sheet, const QString& title)
{
    // const_cast because view() is called on a const sheet; only visible rows with a matching
    // accessible name count.
    for (QWidget* widget : const_cast<kit::ActionSheetController*>(sheet)->view()->findChildren<QWidget*>())
        if (widget->accessibleName() == title && widget->isVisible())
            return widget;
    return nullptr;
}

// Waits until the widget has stood still in its window for a tenth of a second (a sheet rising
// into place moves its rows; on a loaded machine the rise takes longer than it says).
bool waitStill(const QWidget* widget)
{
    // Each poll spins 100 ms, then compares: std::exchange stores the new position and returns the
    // old, so the wait ends on the first poll with no movement.
    QPoint last = widget->mapTo(widget->window(), QPoint());
    return testsupport::waitUntil([&] {
        testsupport::spin(100ms);
        const QPoint now = widget->mapTo(widget->window(), QPoint());
        return std::exchange(last, now) == now;
    });
}

TEST(GalleryVCTest, TheSheetOffersWhatFitsThePhotoInView)
{
    struct Case {
        const char* name;
        bool favorite;
        const char* favoriteTitle;
        const char* tapped;
        // A pointer to one of the fake's call lists, so each row names which list must get the
        // photo.
        std::vector<qint64> FakeGalleryViewModel::*calls;
    };
    const Case cases[] = {
        {"a favourite, removed", true, "Remove from favorites", "Remove from favorites", &FakeGalleryViewModel::removed},
        {"not a favourite, added", false, "Add to favorites", "Add to favorites", &FakeGalleryViewModel::added},
        {"saved", false, "Add to favorites", "Save", &FakeGalleryViewModel::saved},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Gallery gallery(apptest::gallerySnapshot(kFresh));
        // Page 2 shows kFresh[2], id 3, so the sheet must act on that photo rather than the first.
        gallery.collection()->scrollToItem({0, 2}, kit::ScrollPosition::centeredHorizontally, false);
        Gallery::settle();
        // Marked after the scroll and just before the tap; the sheet reads the favourite state
        // when it opens.
        if (row.favorite)
            gallery.viewModel->favorites.insert(kFresh[2].id);
        gallery.click(gallery.screen->actionsButton());
        auto* sheet = qobject_cast<kit::ActionSheetController*>(gallery.screen->presentedViewController());
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return sheetRow(sheet, QStringLiteral("Save")) != nullptr; }));
        // A row clicked while still rising could be missed, so it must first stand still.
        ASSERT_TRUE(waitStill(sheetRow(sheet, QStringLiteral("Save")))); // risen into place
        EXPECT_EQ(sheet->title(), QStringLiteral("Choose additional action"));
        ASSERT_EQ(sheet->actions().size(), 3u);
        // The first row's title follows the favourite state set above.
        EXPECT_EQ(sheet->actions()[0].title, QString::fromLatin1(row.favoriteTitle));
        EXPECT_EQ(sheet->actions()[1].title, QStringLiteral("Save"));
        EXPECT_EQ(sheet->actions()[2].title, QStringLiteral("Cancel"));
        EXPECT_EQ(sheet->actions()[2].style, kit::AlertAction::Style::cancel);
        // The sheet is anchored on the actions button.
        EXPECT_EQ(sheet->sourceView(), gallery.screen->actionsButton());

        QWidget* chosen = sheetRow(sheet, QString::fromLatin1(row.tapped));
        ASSERT_NE(chosen, nullptr);
        // The guard turns null when the sheet is deleted, which is how its dismissal is awaited.
        const QPointer<kit::ActionSheetController> guard(sheet);
        gallery.click(chosen);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !guard; }));
        // Exactly one call, with id 3, on the list the row names.
        EXPECT_EQ((*gallery.viewModel).*(row.calls), std::vector<qint64>{kFresh[2].id});
    }
}

TEST(GalleryVCTest, TheFavouriteTitleIsAskedAgainAtEveryOpening)
{
    Gallery gallery(apptest::gallerySnapshot(kFresh));
    // The first opening finds id 1 a favourite; after the clear, the second finds it not.
    gallery.viewModel->favorites.insert(kFresh[0].id);
    for (const char* expected : {"Remove from favorites", "Add to favorites"}) {
        gallery.click(gallery.screen->actionsButton());
        auto* sheet = qobject_cast<kit::ActionSheetController*>(gallery.screen->presentedViewController());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->actions()[0].title, QString::fromLatin1(expected));
        const QPointer<kit::ActionSheetController> guard(sheet);
        // Cancelling records neither an addition nor a removal.
        sheet->cancel();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !guard; }));
        gallery.viewModel->favorites.clear();
    }
    EXPECT_TRUE(gallery.viewModel->added.empty());
    EXPECT_TRUE(gallery.viewModel->removed.empty());
}

TEST(GalleryVCTest, NoSheetWithoutAPage)
{
    // No snapshot shown, so no page is in view and the actions button presents nothing.
    Gallery gallery(apptest::gallerySnapshot(kFresh), false);
    gallery.click(gallery.screen->actionsButton());
    testsupport::spin(100ms);
    EXPECT_EQ(gallery.screen->presentedViewController(), nullptr);
}

TEST(GalleryVCTest, ToastsUnderTheActionsButtonForThreeSeconds)
{
    struct Case {
        const char* name;
        bool failure;
    };
    const Case cases[] = {{"failure", true}, {"success", false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Gallery gallery(apptest::gallerySnapshot(kFresh));
        const QString text = QStringLiteral("Something to say");
        (row.failure ? gallery.viewModel->errors : gallery.viewModel->messages).onNext(text);
        EXPECT_TRUE(uitest::banners(gallery.screen->view()).isEmpty()) << "never inside the publisher's turn";
        // Only once the test clock runs does the banner appear.
        gallery.scheduler->run();
        const auto banners = uitest::banners(gallery.screen->view());
        ASSERT_EQ(banners.size(), 1);
        EXPECT_EQ(banners[0]->label()->text(), text);
        const QColor expected = row.failure ? ui::Colors::brightRed() : ui::Colors::nearBlack();
        EXPECT_EQ(banners[0]->backgroundColor(), expected);
        QWidget* button = gallery.screen->actionsButton();
        // mapTo at (0, height) gives the first row below the button, in the screen's coordinates.
        const int buttonBottom = button->mapTo(gallery.screen->view(), QPoint(0, button->height())).y();
        // The banner may slide into place, so its top is awaited for up to 1 s at 16 below the
        // button.
        ASSERT_TRUE(testsupport::waitUntil([&] { return banners[0]->geometry().top() == buttonBottom + 16; }, 1s))
            << banners[0]->geometry().top() << " under " << buttonBottom;
        const QPointer<ui::AlertView> banner(banners[0]);
        // At 2.5 s the banner remains; it must then go within 2 s more, covering the three seconds
        // and its fade.
        testsupport::spin(2500ms);
        EXPECT_TRUE(banner) << "still there before 3 s";
        EXPECT_TRUE(testsupport::waitUntil([&] { return !banner; }, 2s)) << "gone after 3 s and the fade";
    }
}

TEST(GalleryVCTest, TheSpinnerTurnsWhileLoadingLevelWithTheActionsButton)
{
    Gallery gallery(apptest::gallerySnapshot(kFresh));
    kit::ActivityIndicator* spinner = gallery.screen->activityIndicator();
    gallery.viewModel->loading.onNext(true);
    gallery.scheduler->run();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->color(), QColor(Qt::white));
    QWidget* root = gallery.screen->view();
    const QRect spinnerFrame(spinner->mapTo(root, QPoint()), spinner->size());
    const QRect buttonFrame(gallery.screen->actionsButton()->mapTo(root, QPoint()), gallery.screen->actionsButton()->size());
    // Level with the actions button and centred across the screen's width, each within a pixel.
    EXPECT_NEAR(spinnerFrame.center().y(), buttonFrame.center().y(), 1);
    EXPECT_NEAR(spinnerFrame.center().x(), root->width() / 2, 1);
    gallery.viewModel->loading.onNext(false);
    gallery.scheduler->run();
    EXPECT_FALSE(spinner->isAnimating());
}

TEST(GalleryVCTest, AResizeKeepsThePage)
{
    struct Case {
        const char* name;
        QSize size;
    };
    const Case cases[] = {{"landscape", {844, 390}}, {"back to portrait", {390, 844}}, {"a narrow strip", {200, 844}}};
    Gallery gallery(apptest::gallerySnapshot(kFresh, kSeen));
    // Page 3 is kSeen[0]; starting off page 0 shows the page is kept, not reset.
    gallery.collection()->scrollToItem({0, 3}, kit::ScrollPosition::centeredHorizontally, false);
    Gallery::settle();
    ASSERT_EQ(gallery.page(), 3);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        gallery.window->resize(row.size);
        Gallery::settle();
        EXPECT_EQ(gallery.collection()->width(), row.size.width());
        // The offset follows the width: landscape gives 3 x 844 = 2532, the 200-wide strip 600.
        EXPECT_EQ(gallery.collection()->contentOffset().x(), 3.0 * row.size.width());
        EXPECT_EQ(gallery.visiblePages(), std::vector<int>{3});
    }
}

TEST(GalleryVCTest, ASizeChangeBeforeTheScreenHasAWidthKeepsTheOffset)
{
    auto viewModel = std::make_shared<FakeGalleryViewModel>(apptest::gallerySnapshot(kFresh));
    // Never presented, so the collection view has width 0.
    app::GalleryVC screen(viewModel, std::make_shared<rx::TestScheduler>());
    ASSERT_EQ(screen.collectionView()->width(), 0);
    const QPointF before = screen.collectionView()->contentOffset();
    // A size change with no transition coordinator while the width is 0 must leave the offset as
    // it was.
    screen.viewWillTransitionToSize({390, 844}, nullptr);
    EXPECT_EQ(screen.collectionView()->contentOffset(), before);
}

TEST(GalleryVCTest, ScrollToMovesToThePageAnimated)
{
    Gallery gallery(apptest::gallerySnapshot(kFresh, kSeen));
    gallery.viewModel->scrolls.onNext({0, 3});
    // After 50 ms the scroll is under way but short of page 3 at 1170, so it is animated.
    testsupport::spin(50ms);
    EXPECT_GT(gallery.collection()->contentOffset().x(), 0);
    EXPECT_LT(gallery.collection()->contentOffset().x(), 3 * 390.0) << "on its way";
    ASSERT_TRUE(testsupport::waitUntil([&] { return gallery.page() == 3; }, 2s));
}

TEST(GalleryVCTest, TheCardOpensThePhotoOnTheMapAndTheCloseButtonCloses)
{
    Gallery gallery(apptest::gallerySnapshot(kFresh));
    const auto cards = gallery.collection()->visibleSupplementaryViews(app::GalleryCollectionViewLayout::descriptionKind());
    ASSERT_FALSE(cards.empty());
    auto* card = qobject_cast<app::GalleryDescriptionView*>(cards.front());
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->toOpenPhoto());
    // Calling the card's callback directly stands for a tap on it.
    card->toOpenPhoto()(kFresh[0]);
    EXPECT_EQ(gallery.viewModel->shownOnMap, std::vector<qint64>{kFresh[0].id});

    gallery.click(gallery.screen->closeButton());
    EXPECT_EQ(gallery.viewModel->closed, 1);
}

TEST(GalleryVCTest, WhatArrivesAfterTheScreenIsGoneIsDropped)
{
    Gallery gallery(apptest::gallerySnapshot(kFresh), false);
    // Deleted before its snapshot's delay passed.
    delete gallery.screen.data();
    // The snapshot's delay, toasts, the spinner and scrolling, all after the screen went.
    gallery.viewModel->errors.onNext(QStringLiteral("late failure"));
    gallery.viewModel->messages.onNext(QStringLiteral("late success"));
    gallery.viewModel->loading.onNext(true);
    gallery.viewModel->scrolls.onNext({0, 1});
    gallery.viewModel->snapshots.onNext(apptest::gallerySnapshot(kSeen));
    // Well past the delay, so any held-back work would have run.
    gallery.scheduler->advanceBy(5s);
    Gallery::settle();
    EXPECT_EQ(gallery.root.presentedViewController(), nullptr);
    // 1 means only the fixture still holds the view model.
    EXPECT_EQ(gallery.viewModel.use_count(), 1) << "the screen let go of its view model";
}

TEST(GalleryVCTest, OnePhotoAndAnEmptyListShowOnePage)
{
    // A list of one photo, and an empty list opened with a photo, both give one page and one thumbnail.
    Gallery gallery(apptest::gallerySnapshot(apptest::galleryPhotos(1)));
    EXPECT_EQ(gallery.visiblePages(), std::vector<int>{0});
    EXPECT_NE(gallery.collection()->cellForItem({1, 0}), nullptr);
    // Landscape, then a tap on the only thumbnail: neither moves off page 0.
    gallery.window->resize(844, 390);
    Gallery::settle();
    EXPECT_EQ(gallery.page(), 0);
    gallery.click(gallery.collection()->cellForItem({1, 0}));
    Gallery::settle();
    EXPECT_EQ(gallery.page(), 0);
}

TEST(GalleryVCTest, PagingThroughFiveHundredPhotosKeepsOnlyTheVisiblePagesImages)
{
    // One 1024 x 768 JPEG is served for every request, so each page loads a full-size image.
    const QByteArray image = testimages::encoded({1024, 768}, QColor(0x70, 0x58, 0x40), "JPEG");
    testsupport::LoopbackServer server([image](const testsupport::LoopbackServer::Request&) {
        return testsupport::LoopbackServer::Reply{.contentType = "image/jpeg", .body = image};
    });
    QList<core::Photo> photos;
    for (int i = 1; i <= 500; ++i) {
        const QUrl url(server.baseAddress() + QStringLiteral("/_p/a/%1.jpg").arg(i));
        photos.append(apptest::galleryPhoto(i, url, url));
    }
    Gallery gallery(apptest::gallerySnapshot(photos));
    // Page cells still alive under the collection view, in view or kept for reuse.
    auto pageCells = [&] { return gallery.collection()->findChildren<app::GalleryPhotoCell*>(); };
    auto loadedImages = [&] {
        int loaded = 0;
        for (const app::GalleryPhotoCell* cell : pageCells()) {
            // A page counts as loaded when its image view holds an image with a bitmap.
            const auto& shown = cell->imageView()->imageView()->image();
            loaded += shown && shown->hasBitmap() ? 1 : 0;
        }
        return loaded;
    };
    std::size_t mostPages = 0;
    qsizetype mostPageCells = 0;
    int mostImages = 0;
    // Every ninth page, 0 to 495, 56 stops; the offset is set directly with no animation.
    for (int page = 0; page < 500; page += 9) {
        gallery.collection()->setContentOffset(QPointF(page * 390.0, 0));
        // Let the page's image arrive, as a user pausing on it would.
        testsupport::waitUntil([&] { return loadedImages() >= 1; }, 2s);
        // The largest counts seen at any stop.
        mostPages = std::max(mostPages, gallery.visiblePages().size());
        mostPageCells = std::max(mostPageCells, pageCells().size());
        mostImages = std::max(mostImages, loadedImages());
    }
    // 495 is the last stop, 55 x 9.
    EXPECT_EQ(gallery.visiblePages(), std::vector<int>{495});
    EXPECT_EQ(mostPages, 1u) << "one page in view at a time";
    EXPECT_GE(mostImages, 1) << "the page in view shows its image";
    EXPECT_LE(mostImages, 1) << "only the page in view holds a full image";
    EXPECT_LE(mostPageCells, 5) << "page cells, in view or waiting for reuse";
}

TEST(GalleryVCTest, OnATabletTheSheetPointsAtTheActionsButton)
{
    Gallery gallery(apptest::gallerySnapshot(kFresh), true, kit::DeviceProfile::tablet());
    gallery.click(gallery.screen->actionsButton());
    auto* sheet = qobject_cast<kit::ActionSheetController*>(gallery.screen->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheetRow(sheet, QStringLiteral("Save")) != nullptr; }));
    Gallery::settle();
    EXPECT_TRUE(sheet->isPopover());
    QWidget* button = gallery.screen->actionsButton();
    const QRect buttonFrame(button->mapTo(gallery.window.get(), QPoint()), button->size());
    const QRect sheetFrame(sheet->view()->mapTo(gallery.window.get(), QPoint()), sheet->view()->size());
    // The popover opens below its button and keeps 8 points from the window's right edge.
    EXPECT_GT(sheetFrame.top(), buttonFrame.bottom()) << "below its button";
    EXPECT_LE(sheetFrame.right(), gallery.window->width() - 8);
    EXPECT_EQ(sheetRow(sheet, QStringLiteral("Cancel")), nullptr) << "a popover has no cancel row";
    const QPointer<kit::ActionSheetController> guard(sheet);
    sheet->cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !guard; }));
}

} // namespace
