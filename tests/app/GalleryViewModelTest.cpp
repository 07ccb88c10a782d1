/*
 * Checks how the gallery splits a photo list into photos not yet shown and photos already shown,
 * and how the view model builds its pages and thumbnails from that split and reports saving,
 * favourites and routing outcomes. GalleryProcessorService keeps the shown ids, and split
 * partitions a list by them, keeping each id's first occurrence. The fixture builds each view
 * model over fakes for the router, favourites and library, subscribes to its error, message,
 * loading and scroll streams, and writes each emission as a string into a mutex-guarded log that
 * takeEvents drains. The last test resolves the processor from the core container to show that
 * every gallery in a run uses one instance.
 */
#include "ExploreMapFakes.h"
#include "GalleryFakes.h"

#include "app/DefaultCoreContainer.h"
#include "app/Fabric/ModulesFabricService.h"
#include "app/Scenes/Gallery/GalleryProcessorService.h"
#include "app/Scenes/Gallery/GalleryViewModelImpl.h"

#include "reactive/DisposeBag.h"

#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using app::GalleryCollectionSection;
using app::GalleryProcessorService;
using app::GalleryViewModelImpl;

namespace {

// These are the exact texts expected on the message stream; the cases prefix them with "message:
// ", as record does.
constexpr const char* kSaved = "The photo has been successfully saved";
constexpr const char* kAdded = "The photo has been successfully added to favorites";
constexpr const char* kRemoved = "The photo has been successfully removed from favorites";

// Every test photo sits at one fixed place, so only the id and the title vary; a title lets a test
// tell two copies of the same id apart.
core::Photo photo(qint64 id, const QString& title = {})
{
    core::Photo value = apptest::photoAt(id, 59.93, 30.33);
    value.title = title;
    return value;
}

// Builds the photos in the order given and keeps duplicates, so {1, 2, 1} yields three photos.
QList<core::Photo> photos(std::initializer_list<qint64> ids)
{
    QList<core::Photo> list;
    for (qint64 id : ids)
        list.append(photo(id));
    return list;
}

// Turns a list into one space-separated string so whole orders compare at once; an empty list
// gives "", matching the empty expectations.
QString idsOf(const QList<core::Photo>& list)
{
    QStringList ids;
    for (const core::Photo& p : list)
        ids.append(QString::number(p.id));
    return ids.join(' ');
}

// "photo: 1 2 | new: 1 2 | shown: 3", with "page"/"preview" marking an item in the wrong role.
QString describe(const app::GallerySnapshot& snapshot)
{
    QStringList sections;
    for (GalleryCollectionSection section : snapshot.sectionIdentifiers()) {
        // Indexing by int(section) relies on the enum's values being 0, 1 and 2 in the order
        // photo, new, shown.
        static const char* const names[] = {"photo", "new", "shown"};
        QStringList items;
        for (const app::GalleryCollectionItem& item : snapshot.itemIdentifiers(section)) {
            // Items in the photo section must be pages and items in the thumbnail sections must be
            // previews; an item in the wrong role prints as "wrong-role-<id>", so the compared
            // string fails.
            const bool expectedPreview = section != GalleryCollectionSection::photo;
            items.append(item.isPreview() == expectedPreview ? QString::number(item.photo.id)
                                                             : QStringLiteral("wrong-role-%1").arg(item.photo.id));
        }
        sections.append(QStringLiteral("%1: %2").arg(QLatin1String(names[int(section)]), items.join(' ')));
    }
    return sections.join(QStringLiteral(" | "));
}

// Converting to std::string lets EXPECT_EQ compare against char literals and print readable values
// on failure.
std::string text(const QString& value) { return value.toStdString(); }

// The description is the text the view model is expected to pass on, as the "error: ..."
// expectations show.
base::Error failure(const char* description) { return {QStringLiteral("test"), 1, QString::fromUtf8(description)}; }

// Example from the table: the list 1 2 3 4 with 4 and 2 shown splits into new "1 3" and shown "2
// 4", because both halves follow the list's order and not the order in which photos were shown.
TEST(GalleryProcessorServiceTest, SplitsInListOrderKeepingTheFirstOfEachId)
{
    struct Case {
        const char* name;
        QList<core::Photo> list;
        QList<qint64> shown;
        const char* expectedNew;
        const char* expectedShown;
    } cases[] = {
        {"nothing shown", photos({1, 2, 3}), {}, "1 2 3", ""},
        {"a repeated photo once, at its first place", photos({1, 2, 1, 3, 2}), {}, "1 2 3", ""},
        {"list order, not the order of showing", photos({1, 2, 3, 4}), {4, 2}, "1 3", "2 4"},
        {"an id shown twice counts once", photos({5, 6, 5}), {5, 5}, "6", "5"},
        {"shown ids outside the list change nothing", photos({1, 2}), {8, 9}, "1 2", ""},
        {"everything shown", photos({3, 1, 2}), {1, 2, 3}, "", "3 1 2"},
        {"empty list", {}, {1}, "", ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own service so shown ids from one case do not leak into the next.
        GalleryProcessorService service;
        for (qint64 id : c.shown)
            service.addShownPhoto(id);
        const auto [fresh, shown] = service.split(c.list);
        EXPECT_EQ(text(idsOf(fresh)), c.expectedNew) << c.name;
        EXPECT_EQ(text(idsOf(shown)), c.expectedShown) << c.name;
        // split only reads the shown ids; shownPhotos returns them in the order they were added,
        // repeats included, as the {5, 5} case shows.
        EXPECT_EQ(service.shownPhotos(), c.shown) << c.name << ": splitting changes nothing";
    }
}

TEST(GalleryProcessorServiceTest, TheFirstOccurrenceKeepsItsFieldsAndRepeatedLoadsAreAllRecorded)
{
    GalleryProcessorService service;
    // Id 1 appears twice with different titles, and only the first copy, titled "first", may
    // survive.
    const auto [fresh, shown] = service.split({photo(1, "first"), photo(2), photo(1, "second")});
    ASSERT_EQ(fresh.size(), 2);
    EXPECT_EQ(fresh[0].title, "first");
    EXPECT_TRUE(shown.isEmpty());

    // addShownPhoto does not drop repeats, so the list holds 7 twice.
    service.addShownPhoto(7);
    service.addShownPhoto(7);
    EXPECT_EQ(service.shownPhotos(), QList<qint64>({7, 7}));
}

class GalleryViewModelTest : public ::testing::Test {
protected:
    // The view model is built over the fixture's shared fakes and the current processor member, so
    // a test that replaces processor before make controls which ids count as shown. Subscribing
    // right after creation also captures the current loading value, which is why the first logged
    // event is "idle".
    std::shared_ptr<GalleryViewModelImpl> make(const core::Photo& initial, const QList<core::Photo>& list,
                                               bool shouldSortByShown)
    {
        auto viewModel = GalleryViewModelImpl::create(app::MainRouter(router), processor, favorites, library, initial,
                                                      list, shouldSortByShown);
        viewModel->error().subscribe([this](const QString& value) { record("error: " + value); }, bag);
        viewModel->message().subscribe([this](const QString& value) { record("message: " + value); }, bag);
        viewModel->isLoading().subscribe(
            [this](bool loading) { record(loading ? QStringLiteral("loading") : QStringLiteral("idle")); }, bag);
        viewModel->scrollTo().subscribe(
            [this](const kit::IndexPath& path) { record(QStringLiteral("scroll %1,%2").arg(path.item).arg(path.section)); },
            bag);
        return viewModel;
    }

    void record(const QString& event)
    {
        // Library completions may run on another thread, so appending to the log is guarded.
        std::lock_guard lock(m_mutex);
        events.push_back(text(event));
    }

    std::vector<std::string> takeEvents()
    {
        std::lock_guard lock(m_mutex);
        // std::exchange hands back the collected events and leaves the log empty, so each call
        // sees only what happened since the previous one.
        return std::exchange(events, {});
    }

    std::shared_ptr<apptest::FakeRouter> router = std::make_shared<apptest::FakeRouter>();
    std::shared_ptr<GalleryProcessorService> processor = std::make_shared<GalleryProcessorService>();
    std::shared_ptr<apptest::FakeFavoritesProvider> favorites = std::make_shared<apptest::FakeFavoritesProvider>();
    std::shared_ptr<apptest::FakeLibraryProcessor> library = std::make_shared<apptest::FakeLibraryProcessor>();
    // Holds every subscription made in make for the lifetime of the fixture.
    rx::DisposeBag bag;
    std::vector<std::string> events;

private:
    std::mutex m_mutex;
};

// Example from the table: with the initial photo 3, the list 1 2 3 4 5 2 and the ids 5 and 2 shown
// before, the pages are 3 1 4 2 5. The initial photo comes first, then the new photos in list
// order, then the shown photos in list order, and the repeated 2 is dropped. The initial photo
// always lands in new, even when it was shown before.
TEST_F(GalleryViewModelTest, SnapshotOfPagesAndThumbnails)
{
    struct Case {
        const char* name;
        qint64 initial;
        QList<core::Photo> list;
        QList<qint64> shownBefore;
        bool sort;
        const char* expected;
    } cases[] = {
        {"sorting, a repeated photo", 1, photos({1, 2, 3, 2}), {}, true, "photo: 1 2 3 | new: 1 2 3"},
        {"sorting, the initial photo in the list and shown before", 2, photos({1, 2, 3}), {2}, true,
         "photo: 2 1 3 | new: 2 1 3"},
        {"sorting, the initial photo not in the list", 9, photos({1, 2}), {}, true, "photo: 9 1 2 | new: 9 1 2"},
        {"sorting, everything shown before", 1, photos({1, 2, 3, 4}), {4, 3, 2, 1}, true,
         "photo: 1 2 3 4 | new: 1 | shown: 2 3 4"},
        {"sorting, some shown before", 3, photos({1, 2, 3, 4, 5, 2}), {5, 2}, true,
         "photo: 3 1 4 2 5 | new: 3 1 4 | shown: 2 5"},
        {"sorting, an empty list", 7, {}, {7}, true, "photo: 7 | new: 7"},
        {"not sorting, photos shown before stay in list order", 2, photos({1, 2, 3}), {1, 3}, false,
         "photo: 2 1 3 | new: 2 1 3"},
        {"not sorting, a repeated photo once, at its first place", 1, photos({2, 1, 3, 2, 1}), {}, false,
         "photo: 1 2 3 | new: 1 2 3"},
        {"not sorting, an empty list", 7, {}, {}, false, "photo: 7 | new: 7"},
    };
    for (const Case& c : cases) {
        // A fresh processor per case, picked up by make, so each case starts from its own shown
        // ids.
        processor = std::make_shared<GalleryProcessorService>();
        for (qint64 id : c.shownBefore)
            processor->addShownPhoto(id);
        const auto viewModel = make(photo(c.initial), c.list, c.sort);

        // currentSnapshot is read directly and snapshot() is the published stream; both must
        // describe the same layout.
        const app::GallerySnapshot* snapshot = viewModel->currentSnapshot();
        ASSERT_NE(snapshot, nullptr) << c.name;
        EXPECT_EQ(text(describe(*snapshot)), c.expected) << c.name;
        EXPECT_EQ(text(describe(viewModel->snapshot().value())), c.expected) << c.name << ": the published one";

        // Page k and the k-th thumbnail across the thumbnail sections show the same photo.
        const auto all = snapshot->itemIdentifiers();
        // The thumbnails together number as many as the pages, and thumbnail k shows page k. For
        // example, pages 3 1 4 2 5 pair with "new: 3 1 4" followed by "shown: 2 5".
        const auto pageCount = size_t(snapshot->numberOfItems(GalleryCollectionSection::photo));
        ASSERT_EQ(all.size(), 2 * pageCount) << c.name;
        for (size_t k = 0; k < pageCount; ++k)
            EXPECT_EQ(all[k].photo.id, all[pageCount + k].photo.id) << c.name << ", page " << k;
    }
}

TEST_F(GalleryViewModelTest, TheSnapshotIsFixedOnceBuilt)
{
    const auto viewModel = make(photo(1), photos({1, 2, 3}), true);
    std::vector<std::string> published;
    viewModel->snapshot().subscribe([&](const app::GallerySnapshot& s) { published.push_back(text(describe(s))); }, bag);

    // Marking photos as shown after the build must not change the snapshot or publish a new one.
    processor->addShownPhoto(2);
    processor->addShownPhoto(3);

    EXPECT_EQ(text(describe(*viewModel->currentSnapshot())), "photo: 1 2 3 | new: 1 2 3");
    EXPECT_EQ(published, std::vector<std::string>{"photo: 1 2 3 | new: 1 2 3"});
    EXPECT_EQ(viewModel->galleryProcessor(), processor);
    // A second gallery over the same processor now sees 2 and 3 as shown and sorts them behind
    // photo 1.
    EXPECT_EQ(text(describe(make(photo(1), photos({1, 2, 3}), true)->snapshot().value())),
              "photo: 1 2 3 | new: 1 | shown: 2 3")
        << "the next gallery sorts them";
}

// The scroll event prints item then section. Unsorted, photo 6 in 1..7 is page 5. Sorted with 3
// shown, the pages are 1 2 4 5 6 7 3, so 3 is page 6. Id 42 is not a page and produces no event.
TEST_F(GalleryViewModelTest, APickedPhotoScrollsToItsPage)
{
    struct Case {
        const char* name;
        bool sort;
        qint64 picked;
        std::vector<std::string> expected;
    } cases[] = {
        {"page 5", false, 6, {"scroll 5,0"}},
        {"the first page", false, 1, {"scroll 0,0"}},
        {"not a page", false, 42, {}},
        {"sorted: a photo shown before is among the last pages", true, 3, {"scroll 6,0"}},
    };
    for (const Case& c : cases) {
        processor = std::make_shared<GalleryProcessorService>();
        // Photo 3 is marked shown in every case, but only the sorted case moves it.
        processor->addShownPhoto(3);
        const auto viewModel = make(photo(1), photos({1, 2, 3, 4, 5, 6, 7}), c.sort);
        // Drops the initial "idle" so only the events caused by the pick are compared.
        takeEvents();

        viewModel->didSelectPhoto(photo(c.picked));

        EXPECT_EQ(takeEvents(), c.expected) << c.name;
    }
}

// A save publishes "loading" at once. The library's answer then publishes "idle" first and then
// either the saved message or the error text.
TEST_F(GalleryViewModelTest, SavingShowsTheSpinnerUntilTheLibraryAnswers)
{
    struct Case {
        const char* name;
        base::Result<void> result;
        bool fromAnotherThread;
        std::vector<std::string> expected;
    } cases[] = {
        {"saved", {}, false, {"loading", "idle", std::string("message: ") + kSaved}},
        {"failed", base::failure(failure("No access to the photo library")), false,
         {"loading", "idle", "error: No access to the photo library"}},
        {"saved, answered from the library's thread", {}, true, {"loading", "idle", std::string("message: ") + kSaved}},
    };
    for (const Case& c : cases) {
        const auto viewModel = make(photo(1), photos({1, 2}), true);
        EXPECT_EQ(takeEvents(), std::vector<std::string>{"idle"}) << c.name;

        viewModel->saveToLibrary(photo(2));
        ASSERT_EQ(library->saved.size(), 1u) << c.name;
        EXPECT_EQ(library->saved[0].id, 2) << c.name;
        // The fake library belongs to the fixture and outlives each case's view model, so its
        // record is cleared for the next case.
        library->saved.clear();

        // The completion is the callback the view model handed to the library; calling it stands
        // for the library's answer.
        auto completion = library->takeCompletion();
        if (c.fromAnotherThread)
            std::thread([&] { completion(c.result); }).join();
        else
            completion(c.result);
        EXPECT_EQ(takeEvents(), c.expected) << c.name;
    }
}

// Expected log: the initial "idle", one "loading" per save, then the first answer's "idle" and
// message, then the second answer's "idle" and error. The first answer already clears isLoading
// while the second save is still pending.
TEST_F(GalleryViewModelTest, ASecondSaveMayStartAndTheFirstAnswerEndsTheSpinner)
{
    const auto viewModel = make(photo(1), photos({1}), true);
    viewModel->saveToLibrary(photo(1));
    auto first = library->takeCompletion();
    viewModel->saveToLibrary(photo(1));
    auto second = library->takeCompletion();

    first({});
    EXPECT_FALSE(viewModel->isLoading().value());
    second(base::failure(failure("Download failed")));
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"idle", "loading", "loading", "idle",
                                                      std::string("message: ") + kSaved, "idle",
                                                      "error: Download failed"}));
}

TEST_F(GalleryViewModelTest, AnswersAfterTheGalleryClosedAreDropped)
{
    auto viewModel = make(photo(1), photos({1, 2}), true);
    viewModel->saveToLibrary(photo(1));
    viewModel->addToFavorites(photo(1));
    viewModel->removeFromFavorites(photo(2));
    auto saved = library->takeCompletion();
    // Keeps a handle on the loading stream after the view model is gone, so its last value can
    // still be read.
    const auto isLoading = viewModel->isLoading();
    takeEvents();

    // Once the view model is released, none of the pending answers may publish anything, whether
    // it arrives from another thread or not.
    viewModel.reset();
    std::thread([&] { saved({}); }).join();
    for (auto& call : favorites->calls)
        call.completion({});

    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(isLoading.value()) << "nothing set the spinner back once the gallery was gone";
}

// Favourite changes publish only a message or an error, with no "loading" or "idle" events around
// them.
TEST_F(GalleryViewModelTest, FavouritesReportTheirOutcomeWithoutTheSpinner)
{
    struct Case {
        const char* name;
        bool add;
        base::Result<void> result;
        std::string expected;
    } cases[] = {
        {"added", true, {}, std::string("message: ") + kAdded},
        {"removed", false, {}, std::string("message: ") + kRemoved},
        {"adding failed", true, base::failure(failure("The store is unavailable")), "error: The store is unavailable"},
        {"removing failed", false, base::failure(failure("The record is gone")), "error: The record is gone"},
    };
    for (const Case& c : cases) {
        // The fake favourites provider belongs to the fixture and keeps collecting calls across
        // cases, so it is cleared to make calls[0] this case's call.
        favorites->calls.clear();
        const auto viewModel = make(photo(1), photos({1, 2}), true);
        takeEvents();

        if (c.add)
            viewModel->addToFavorites(photo(2));
        else
            viewModel->removeFromFavorites(photo(2));
        ASSERT_EQ(favorites->calls.size(), 1u) << c.name;
        EXPECT_EQ(favorites->calls[0].add, c.add) << c.name;
        EXPECT_EQ(favorites->calls[0].photo.id, 2) << c.name;
        favorites->calls[0].completion(c.result);

        EXPECT_EQ(takeEvents(), std::vector<std::string>{c.expected}) << c.name;
    }
}

TEST_F(GalleryViewModelTest, AFavouriteIsAskedForByTheFavouritesService)
{
    // The fake answers isPhotoFavorite from this id set.
    favorites->ids = {2};
    const auto viewModel = make(photo(1), photos({1, 2}), true);
    EXPECT_FALSE(viewModel->isPhotoFavorite(photo(1)));
    EXPECT_TRUE(viewModel->isPhotoFavorite(photo(2)));
}

TEST_F(GalleryViewModelTest, TheRouterOpensThePhotoPlaceAndCloses)
{
    const QList<core::Photo> list = photos({3, 1, 2, 3});
    const auto viewModel = make(photo(1), list, true);

    viewModel->showOnMap(photo(2));
    viewModel->close();

    ASSERT_EQ(router->triggered.size(), 2u);
    // Each triggered entry pairs a route with its animated flag; the first must be the photo
    // location route.
    const auto* place = std::get_if<app::route::PhotoLocation>(&router->triggered[0].first);
    ASSERT_NE(place, nullptr);
    EXPECT_TRUE(router->triggered[0].second) << "animated";
    // The route's delegate is the gallery view model itself.
    EXPECT_EQ(place->delegate.get(), static_cast<app::PhotoLocationDelegate*>(viewModel.get()));
    EXPECT_EQ(place->photo.id, 2);
    EXPECT_EQ(idsOf(place->list), "3 1 2 3") << "the list as it was given";
    EXPECT_TRUE(std::holds_alternative<app::route::Dismiss>(router->triggered[1].first));
    EXPECT_TRUE(router->triggered[1].second) << "animated";

    // Through the route's delegate, the sheet's pick reaches the gallery.
    place->delegate->didSelectPhoto(photo(3));
    // With initial photo 1 and the list 3 1 2 3, the pages are 1 3 2 (the repeated 3 is dropped),
    // so photo 3 is item 1 in section 0.
    EXPECT_EQ(takeEvents().back(), "scroll 1,0") << "pages 1 3 2";
}

TEST(GalleryContainerTest, EveryGalleryOfTheRunSharesOneShownPhotoService)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Points the XDG data location at the temporary directory and turns on QStandardPaths test
    // mode before any service is registered, so data locations resolved during the test are not
    // the user's.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);

    app::DefaultCoreContainer::registerCoreServices();
    di::Container& container = app::DefaultCoreContainer::container();
    const auto processor = container.resolve<app::GalleryProcessorLayer>();
    ASSERT_TRUE(processor);
    // Resolving twice yields the same pointer, so the processor is one shared instance.
    EXPECT_EQ(container.resolve<app::GalleryProcessorLayer>(), processor);

    processor->addShownPhoto(2);
    app::ModulesFabricService fabric;
    const auto viewModel = fabric.makeGalleryViewModel(app::MainRouter(), photo(1), photos({1, 2, 3}), true);
    ASSERT_TRUE(viewModel);
    EXPECT_EQ(viewModel->galleryProcessor(), processor);
    ASSERT_NE(viewModel->currentSnapshot(), nullptr);
    // The fabric's view model uses the container's processor, where 2 is already shown, so 2 moves
    // behind 3.
    EXPECT_EQ(text(describe(*viewModel->currentSnapshot())), "photo: 1 3 2 | new: 1 3 | shown: 2");
}

} // namespace
