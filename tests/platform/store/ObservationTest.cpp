/*
 * Tests store observation. observe registers a callback that first gets an initial report, later
 * and on another thread, and then an update for each commit that changes the observed result,
 * whichever handle or thread made it. Commits that leave the result unchanged are not reported. An
 * invalidated or destroyed token stops reports, and a query that cannot compile fails at
 * registration. Recorder gathers the reports and the thread each came on, under a mutex.
 */
#include "TestSupport.h"
#include "TestTypes.h"

#include "store/Store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace store;
using testsupport::spin;
using testsupport::waitUntil;

namespace {

// Collects the reports of one observation, from whatever thread they come.
class Recorder {
public:
    std::function<void(const CollectionChange&)> callback()
    {
        // The callback captures this, so the Recorder must outlive every observation that uses it.
        return [this](const CollectionChange& change) {
            std::lock_guard lock(m_mutex);
            m_changes.append(change);
            m_threads.append(std::this_thread::get_id());
        };
    }
    QList<CollectionChange> changes() const
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy taken under the lock, so callers can read it without holding the lock.
        return m_changes;
    }
    qsizetype size() const { return changes().size(); }
    std::thread::id thread(qsizetype i) const
    {
        std::lock_guard lock(m_mutex);
        return m_threads[i];
    }

private:
    mutable std::mutex m_mutex;
    QList<CollectionChange> m_changes;
    QList<std::thread::id> m_threads;
};

class ObservationTest : public ::testing::Test {
protected:
    // Each call opens a new handle on the same file in the fixture directory.
    std::unique_ptr<Store> openStore() { return std::move(*Store::open(petsConfiguration(dir.path()))); }
    static void add(Store& store, const Dog& dog) { ASSERT_TRUE(store.write([&](Store& s) { return s.add(dog); }).has_value()); }

    QTemporaryDir dir;
};

TEST_F(ObservationTest, ReportsFirstResultLaterThenEachChangeFromAnyHandle)
{
    auto store = openStore();
    Recorder recorder;
    auto token = store->observe<Dog>(std::nullopt, recorder.callback());
    ASSERT_TRUE(token.has_value());

    // The initial report comes after observe returns; the store is empty, so its count is 0.
    ASSERT_TRUE(waitUntil([&] { return recorder.size() == 1; }));
    EXPECT_EQ(recorder.changes()[0].kind, CollectionChange::Kind::initial);
    EXPECT_EQ(recorder.changes()[0].count, 0);
    EXPECT_NE(recorder.thread(0), std::this_thread::get_id());  // never inside observe()

    // A write through another handle, on another thread.
    std::thread writer([&] {
        // A second handle writing from another thread must still reach the first handle's
        // observer.
        auto other = openStore();
        add(*other, makeDog(1, "Rex"));
    });
    writer.join();
    ASSERT_TRUE(waitUntil([&] { return recorder.size() == 2; }));
    EXPECT_EQ(recorder.changes()[1].kind, CollectionChange::Kind::update);
    EXPECT_EQ(recorder.changes()[1].count, 1);

    // Deleting reports as well.
    auto dogs = store->objects<Dog>();
    ASSERT_TRUE(store->write([&](Store& s) { return s.remove(dogs->first()); }).has_value());
    ASSERT_TRUE(waitUntil([&] { return recorder.size() == 3; }));
    EXPECT_EQ(recorder.changes()[2].count, 0);
}

TEST_F(ObservationTest, CommitsThatDoNotChangeTheResultAreNotReported)
{
    auto store = openStore();
    Recorder recorder;
    // Only dogs older than 5 are in the result.
    auto token = store->observe<Dog>(Predicate("age > %d", {5}), recorder.callback());
    ASSERT_TRUE(waitUntil([&] { return recorder.size() == 1; }));

    // None of these three commits changes the filtered result: the dog is too young, the cat is
    // another type, and the last write is empty.
    add(*store, makeDog(1, "Young"));                                              // outside the filter
    ASSERT_TRUE(store->write([](Store& s) { Cat c; c.name = "Tom"; return s.add(c); }).has_value());  // another type
    ASSERT_TRUE(store->write([](Store&) -> base::Result<void> { return {}; }).has_value());           // empty write
    // Leaves time for any wrong report to arrive before counting.
    spin(std::chrono::milliseconds(200));
    EXPECT_EQ(recorder.size(), 1);

    // Age 9 passes the filter, so the result changes from zero dogs to one.
    add(*store, makeDog(9, "Old"));
    ASSERT_TRUE(waitUntil([&] { return recorder.size() == 2; }));
    EXPECT_EQ(recorder.changes()[1].count, 1);
}

TEST_F(ObservationTest, InvalidatedTokenStopsReports)
{
    auto store = openStore();
    Recorder kept;
    Recorder dropped;
    auto keptToken = store->observe<Dog>(std::nullopt, kept.callback());
    {
        auto droppedToken = store->observe<Dog>(std::nullopt, dropped.callback());
        ASSERT_TRUE(waitUntil([&] { return kept.size() == 1 && dropped.size() == 1; }));
    }  // destroyed: invalidated
    add(*store, makeDog(1, "Rex"));
    ASSERT_TRUE(waitUntil([&] { return kept.size() == 2; }));
    spin(std::chrono::milliseconds(100));
    EXPECT_EQ(dropped.size(), 1);

    // Explicit invalidation stops reports just as destruction does.
    keptToken->invalidate();
    add(*store, makeDog(2, "Bo"));
    spin(std::chrono::milliseconds(200));
    EXPECT_EQ(kept.size(), 2);
}

TEST_F(ObservationTest, BadQueryFailsWhenRegistering)
{
    auto store = openStore();
    Recorder recorder;
    // colour is not a Dog property, so registration fails and no callback is ever made.
    EXPECT_FALSE(store->observe<Dog>(Predicate("colour = 1"), recorder.callback()).has_value());
    spin(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder.size(), 0);
}

} // namespace
