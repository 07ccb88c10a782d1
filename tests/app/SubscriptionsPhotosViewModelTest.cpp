/*
 * Tests the subscription-photos view model built from fixture deliveries: the sections and items
 * of its snapshot, the gallery route a selection triggers, its title, and item identity. The
 * helpers reduce a snapshot to plain (seconds, photo ids) sections, so table cases compare with ==
 * and print readably on failure. Each case builds a fresh view model. It gets an empty router
 * where routing is not checked and a FakeRouter where it is.
 */
#include "SubscriptionsPhotosFixtures.h"

#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosViewModelImpl.h"

#include <gtest/gtest.h>

#include <vector>

using app::SubscriptionsPhotosItem;
using app::SubscriptionsPhotosSnapshot;
using app::SubscriptionsPhotosViewModelImpl;
using apptest::photo;
using apptest::subscriptionWith;

namespace {

// One snapshot section, reduced to its time in whole seconds and its photo ids in order. The
// defaulted == lets EXPECT_EQ compare whole vectors of sections.
struct Section {
    qint64 time;
    std::vector<qint64> ids;
    bool operator==(const Section&) const = default;
};

// Walks sectionIdentifiers in snapshot order, and the items of each section in order, so the
// result keeps both orderings the tests assert on. Times are truncated to seconds to match the
// integer times of the delivery fixtures.
std::vector<Section> sectionsOf(const SubscriptionsPhotosSnapshot& snapshot)
{
    std::vector<Section> sections;
    for (const QDateTime& time : snapshot.sectionIdentifiers()) {
        Section section{time.toSecsSinceEpoch(), {}};
        for (const SubscriptionsPhotosItem& item : snapshot.itemIdentifiers(time))
            section.ids.push_back(item.photo.id);
        sections.push_back(section);
    }
    return sections;
}

// Renders sections as, for example, "200:[1 2 ] 100:[3 4 5 ] " for failure messages. The trailing
// spaces only separate entries.
std::string describe(const std::vector<Section>& sections)
{
    std::string text;
    for (const Section& section : sections) {
        text += std::to_string(section.time) + ":[";
        for (qint64 id : section.ids)
            text += std::to_string(id) + " ";
        text += "] ";
    }
    return text;
}

// Sections keep the order of the delivery list and are not sorted by time: the case with 200
// before 100 keeps 200 first.
TEST(SubscriptionsPhotosViewModelTest, EveryDeliveryIsASectionInListOrder)
{
    struct Case {
        const char* name;
        std::vector<apptest::Delivery> deliveries;
        std::vector<Section> expected;
    };
    // A delivery with no photos still yields an empty section. So does a delivery whose every
    // photo is a repeat. Deliveries that share a time merge into one section, so the section count
    // follows the distinct delivery times.
    const Case cases[] = {
        {"no deliveries", {}, {}},
        {"two deliveries of 2 and 3", {{200, {1, 2}}, {100, {3, 4, 5}}}, {{200, {1, 2}}, {100, {3, 4, 5}}}},
        {"a delivery without photos", {{100, {1}}, {200, {}}, {300, {2}}}, {{100, {1}}, {200, {}}, {300, {2}}}},
        // Repeats are folded where they were first seen, never dropped silently nor refused by the grid.
        {"two deliveries at one time share a section", {{100, {1, 2}}, {200, {3}}, {100, {4}}},
         {{100, {1, 2, 4}}, {200, {3}}}},
        {"a photo reported again stays where it was first", {{100, {1, 2}}, {200, {2, 3}}}, {{100, {1, 2}}, {200, {3}}}},
        {"a photo twice in one delivery", {{100, {1, 1, 2}}}, {{100, {1, 2}}}},
        {"a delivery of repeats only keeps its section", {{100, {1}}, {200, {1}}}, {{100, {1}}, {200, {}}}},
    };
    for (const Case& c : cases) {
        // The snapshot value is read straight after construction with no event loop run, so
        // construction alone must fill it.
        SubscriptionsPhotosViewModelImpl viewModel({}, subscriptionWith(c.deliveries));
        const std::vector<Section> sections = sectionsOf(viewModel.snapshot().value());
        EXPECT_EQ(sections, c.expected) << c.name << ": got " << describe(sections);
    }
}

// Tapping photo 3 in the first case sends the gallery that photo and the full list 1..5 across
// both deliveries, in grid order, with shouldSortByShown false.
TEST(SubscriptionsPhotosViewModelTest, SelectingOpensTheGalleryOnAllPhotosUnsorted)
{
    struct Case {
        const char* name;
        std::vector<apptest::Delivery> deliveries;
        qint64 tapped;
        std::vector<qint64> list;
    };
    const Case cases[] = {
        {"first photo of the second delivery", {{200, {1, 2}}, {100, {3, 4, 5}}}, 3, {1, 2, 3, 4, 5}},
        {"a photo of the only delivery", {{100, {7}}}, 7, {7}},
        // The gallery pages follow the grid, so a folded repeat opens once and in the grid's order.
        {"repeats follow the grid", {{100, {1, 2}}, {200, {2, 3}}, {100, {4}}}, 4, {1, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        auto router = std::make_shared<apptest::FakeRouter>();
        SubscriptionsPhotosViewModelImpl viewModel(app::MainRouter(router), subscriptionWith(c.deliveries));
        // The selected item wraps a freshly built photo(c.tapped), not the one held in the
        // snapshot. This works only because items match by photo id alone, as the last test
        // checks.
        viewModel.select(SubscriptionsPhotosItem{photo(c.tapped)});

        ASSERT_EQ(router->triggered.size(), 1u) << c.name;
        // Each triggered entry pairs the route with its animated flag.
        const auto& [route, animated] = router->triggered.front();
        EXPECT_TRUE(animated) << c.name;
        const auto* gallery = std::get_if<app::route::Gallery>(&route);
        ASSERT_NE(gallery, nullptr) << c.name << ": route " << route.index();
        EXPECT_EQ(gallery->photo.id, c.tapped) << c.name;
        EXPECT_FALSE(gallery->shouldSortByShown) << c.name;
        std::vector<qint64> ids;
        for (const core::Photo& each : gallery->list)
            ids.push_back(each.id);
        EXPECT_EQ(ids, c.list) << c.name;
    }
}

// The title is handed back unchanged, trailing whitespace included.
TEST(SubscriptionsPhotosViewModelTest, TheTitleIsTheSubscriptionsAsStored)
{
    core::Subscription subscription = subscriptionWith({{100, {1}}});
    subscription.title = QStringLiteral("Nevsky Prospekt, 28, Sankt-Peterburg, Russia, 191186 ");
    const SubscriptionsPhotosViewModelImpl viewModel({}, subscription);
    EXPECT_EQ(viewModel.title(), subscription.title);
}

// Two items with the same id but different title, year and thumbnail must be equal and hash alike,
// so a snapshot treats them as one item. A different id must compare unequal.
TEST(SubscriptionsPhotosViewModelTest, ItemsAreEqualAndHashAlikeByPhotoIdAlone)
{
    core::Photo a = photo(42);
    a.title = QStringLiteral("Palace Square");
    core::Photo b = photo(42);
    b.title = QStringLiteral("Winter Palace");
    b.yearFrom = 1900;
    b.thumb = QUrl(QStringLiteral("http://127.0.0.1/_p/h/other.jpg"));
    const SubscriptionsPhotosItem first{a};
    const SubscriptionsPhotosItem second{b};
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::hash<SubscriptionsPhotosItem>{}(first), std::hash<SubscriptionsPhotosItem>{}(second));
    EXPECT_NE(first, SubscriptionsPhotosItem{photo(43)});
}


} // namespace
