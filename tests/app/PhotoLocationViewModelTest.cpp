/*
 * Tests the photo-location view model without any view. Sheet builds it over a recording router, a
 * recording delegate, a recording marker factory and a real point annotation manager, then loads
 * the markers into that manager at once. The tests check the order, colour and uniqueness of the
 * markers, the map options and location, what happens without a manager, the marker tap handlers
 * called directly with the delegate or view model released, and that the delegate is held only
 * weakly.
 */
#include "ExploreMapFakes.h"
#include "PhotoLocationFakes.h"

#include "app/Scenes/PhotoLocation/PhotoLocationViewModelImpl.h"

#include "core/Config/BuildSettings.h"
#include "map/PointAnnotationManager.h"

#include <QSet>

#include <gtest/gtest.h>

using apptest::RecordingMarkers;
using Kind = RecordingMarkers::Kind;

namespace {

// Years 1900-1905 facing north-east.
core::Photo photo(qint64 id, double latitude, double longitude)
{
    core::Photo made = apptest::photoAt(id, latitude, longitude);
    made.yearFrom = 1900;
    made.yearTo = 1905;
    // All photos share the same years and direction, so markers differ only in coordinate and id.
    made.direction = core::ShotDirection::northEast;
    return made;
}

struct Sheet {
    std::shared_ptr<apptest::FakeRouter> routes = std::make_shared<apptest::FakeRouter>();
    std::shared_ptr<apptest::RecordingDelegate> delegate = std::make_shared<apptest::RecordingDelegate>();
    std::shared_ptr<RecordingMarkers> markers = std::make_shared<RecordingMarkers>();
    std::shared_ptr<map::PointAnnotationManager> manager =
        std::make_shared<map::PointAnnotationManager>(QStringLiteral("sheet"), std::nullopt, [] {});
    std::shared_ptr<app::PhotoLocationViewModelImpl> viewModel;

    Sheet(const core::Photo& shown, const QList<core::Photo>& list)
        : viewModel(std::make_shared<app::PhotoLocationViewModelImpl>(app::MainRouter(routes), delegate, markers, shown,
                                                                      list))
    {
        // Loading at construction means every test starts with markers already in the manager.
        viewModel->loadMarkers(manager);
    }

    // The marker of the photo with this id.
    map::PointAnnotation markerOf(qint64 id) const
    {
        // Relies on photo n standing at latitude n, so truncating the latitude gives the id: 2.0
        // becomes 2.
        for (const map::PointAnnotation& marker : manager->annotations()) {
            if (qint64(marker.coordinate.latitude) == id)
                return marker;
        }
        // A non-fatal failure, returning an empty marker so the test can go on.
        ADD_FAILURE() << "no marker of photo " << id;
        return {};
    }
};

TEST(PhotoLocationViewModelTest, SheetPhotoFirstInItsColourThenTheOthersInGreyInListOrder)
{
    // Photo n stands at latitude n, so a marker's latitude names its photo.
    const core::Photo shown = photo(1, 1, 0);
    core::Photo sameLook = photo(3, 3, 0);
    struct Case {
        const char* name;
        QList<core::Photo> list;
        std::vector<RecordingMarkers::Call> calls;
    } cases[] = {
        {"the sheet's photo twice and two others",
         {photo(2, 2, 0), shown, photo(4, 4, 0), shown},
         {{Kind::coloured, 1}, {Kind::inactive, 2}, {Kind::inactive, 4}}},
        {"an empty list", {}, {{Kind::coloured, 1}}},
        {"others of the same middle year and direction", {sameLook, photo(5, 5, 0)},
         {{Kind::coloured, 1}, {Kind::inactive, 3}, {Kind::inactive, 5}}},
    };
    for (const Case& c : cases) {
        Sheet sheet(shown, c.list);
        EXPECT_EQ(sheet.markers->calls, c.calls) << c.name;
        const auto made = sheet.manager->annotations();
        ASSERT_EQ(made.size(), c.calls.size()) << c.name;
        QSet<QString> names;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const map::PointAnnotation& marker = made[i];
            EXPECT_EQ(qint64(marker.coordinate.latitude), c.calls[i].photoId) << c.name << ", marker " << i;
            // The pixel at (9, 9) lies in the marker's fill, compared with the fake factory's
            // coloured and inactive fills.
            const QColor fill = marker.image.bitmap().pixelColor(9, 9);
            EXPECT_EQ(fill, i == 0 ? RecordingMarkers::colouredFill() : RecordingMarkers::inactiveFill())
                << c.name << ", marker " << i;
            EXPECT_FALSE(marker.isSelected || marker.isDraggable) << c.name << ", marker " << i;
            EXPECT_TRUE(marker.tapHandler) << c.name << ", marker " << i;
            names << marker.id << marker.imageName;
        }
        // Each marker adds its id and image name; 2n distinct strings for n markers, six for
        // three, means none repeats, even for photos that look the same.
        EXPECT_EQ(names.size(), qsizetype(2 * made.size())) << c.name << ": fresh identifiers and image names";
        EXPECT_EQ(sheet.viewModel->photoManager(), sheet.manager) << c.name;
    }
}

TEST(PhotoLocationViewModelTest, MapOptionsAndLocation)
{
    Sheet sheet(photo(1, 59.9386, 30.3141), {});
    EXPECT_EQ(sheet.viewModel->mapOptions().styleAddress, core::BuildSettings::mapStyleAddress());
    EXPECT_EQ(sheet.viewModel->mapOptions().userAgent, core::BuildSettings::userAgent().toUtf8());
    EXPECT_EQ(sheet.viewModel->mapOptions().camera, map::CameraOptions{}) << "no initial camera";
    const location::Location at = sheet.viewModel->location().value();
    EXPECT_EQ(at.latitude, 59.9386);
    EXPECT_EQ(at.longitude, 30.3141);
    // The error subject takes a value without failing, though nothing here listens to it.
    EXPECT_NO_FATAL_FAILURE(sheet.viewModel->error().onNext(QStringLiteral("unused")));
}

TEST(PhotoLocationViewModelTest, WithoutAManagerNothingIsShown)
{
    Sheet sheet(photo(1, 1, 0), {photo(2, 2, 0)});
    // Passing no manager clears the view model's manager but does not take back the two markers
    // already given to the old one.
    sheet.viewModel->loadMarkers(nullptr);
    EXPECT_EQ(sheet.viewModel->photoManager(), nullptr);
    EXPECT_EQ(sheet.manager->annotations().size(), 2u) << "the manager handed over before keeps its markers";
}

// Taps reach the handlers here directly, with the delegate or the view model released; the
// sheet's tests tap with real events.
TEST(PhotoLocationViewModelTest, TapsSkipTheStepsWhoseDelegateOrViewModelIsGone)
{
    // handled is the tap handler's return value: false lets the tap go on to the map; dismissals
    // counts Dismiss routes fired.
    struct Case {
        const char* name;
        bool releaseDelegate;
        bool releaseViewModel;
        qint64 tapped;
        bool handled;
        std::vector<qint64> picked;
        std::size_t dismissals;
    } cases[] = {
        {"the sheet's photo", false, false, 1, false, {}, 0},
        {"another photo", false, false, 2, true, {2}, 1},
        {"another photo, delegate gone", true, false, 2, true, {}, 1},
        {"another photo, view model gone", false, true, 2, true, {}, 0},
        {"the sheet's photo, view model gone", false, true, 1, true, {}, 0},
    };
    for (const Case& c : cases) {
        Sheet sheet(photo(1, 1, 0), {photo(2, 2, 0)});
        const std::weak_ptr<apptest::RecordingDelegate> delegate = sheet.delegate;
        std::size_t routesWhenPicked = 99;
        sheet.delegate->onPick = [&] { routesWhenPicked = sheet.routes->triggered.size(); };
        // The marker is copied before anything is released, so its handler can still be called
        // afterwards.
        const map::PointAnnotation marker = sheet.markerOf(c.tapped);
        if (c.releaseDelegate)
            sheet.delegate.reset();
        if (c.releaseViewModel)
            sheet.viewModel.reset();
        EXPECT_EQ(marker.tapHandler(marker), c.handled) << c.name;
        // Picks can be checked only while the delegate is still alive.
        if (const auto alive = delegate.lock()) {
            EXPECT_EQ(alive->picked, c.picked) << c.name;
            if (!c.picked.empty()) {
                EXPECT_EQ(routesWhenPicked, 0u) << c.name << ": the delegate hears before the sheet closes";
            }
        }
        ASSERT_EQ(sheet.routes->triggered.size(), c.dismissals) << c.name;
        if (c.dismissals) {
            EXPECT_TRUE(std::holds_alternative<app::route::Dismiss>(sheet.routes->triggered[0].first)) << c.name;
            EXPECT_TRUE(sheet.routes->triggered[0].second) << c.name << ": animated";
        }
    }
}

TEST(PhotoLocationViewModelTest, HoldsTheDelegateWeakly)
{
    auto delegate = std::make_shared<apptest::RecordingDelegate>();
    const std::weak_ptr<apptest::RecordingDelegate> weak = delegate;
    // A default router is enough, since nothing here routes.
    auto viewModel = std::make_shared<app::PhotoLocationViewModelImpl>(
        app::MainRouter(), delegate, std::make_shared<RecordingMarkers>(), photo(1, 1, 0), QList<core::Photo>{});
    delegate.reset();
    EXPECT_TRUE(weak.expired());
}

} // namespace
