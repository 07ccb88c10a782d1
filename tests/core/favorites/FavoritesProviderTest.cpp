/*
 * Tests FavoritesProviderService over a real, a held and a failing store. It checks what the
 * provider publishes through listObserver(), what list() and isFavorite() answer, and how
 * additions, removals and store errors reach the caller. ListRecorder keeps every published list,
 * and the add and remove helpers expect their completions to run before the call returns.
 * Published lists come from rebuilds that may arrive later, so most checks poll with waitUntil.
 */
#include "StoreFixture.h"
#include "TestSupport.h"

#include "core/FavoritesProviderService.h"

#include "store/StoreError.h"

#include <QScopeGuard>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace core;
using testsupport::waitUntil;

namespace {

Photo makePhoto(qint64 id, const QString& file = QString())
{
    Photo photo;
    photo.id = id;
    // Latitude grows with the id, so each photo has its own location; for example, id 5 gives
    // 59.935.
    photo.location = {59.93 + id * 0.001, 30.31};
    photo.direction = ShotDirection::eastSouth;
    // An empty `file` argument falls back to an address built from the id.
    photo.file = QUrl(file.isEmpty() ? QStringLiteral("https://archive.example/_p/a/x/%1.jpg").arg(id) : file);
    photo.thumb = QUrl(QStringLiteral("https://archive.example/_p/h/x/%1.jpg").arg(id));
    photo.title = QStringLiteral("Photo %1").arg(id);
    photo.yearFrom = 1900;
    photo.yearTo = 1905;
    return photo;
}

QList<qint64> ids(const QList<Photo>& photos)
{
    QList<qint64> list;
    for (const Photo& p : photos)
        list.append(p.id);
    return list;
}

// Every list a provider publishes, from whatever thread.
class ListRecorder {
public:
    explicit ListRecorder(FavoritesProviderLayer& provider)
    {
        // The lock is needed because this callback and lists() may run at the same time on
        // different threads.
        m_subscription = provider.listObserver().subscribe([this](const QList<Photo>& list) {
            std::lock_guard lock(m_mutex);
            m_lists.append(list);
        });
    }
    // Disposing here stops callbacks before m_lists and the mutex are destroyed.
    ~ListRecorder() { m_subscription.dispose(); }
    QList<QList<Photo>> lists() const
    {
        std::lock_guard lock(m_mutex);
        return m_lists;
    }
    QList<qint64> lastIds() const
    {
        auto all = lists();
        // Gives an empty list while nothing has been published, so a wait that compares ids keeps
        // polling.
        return all.isEmpty() ? QList<qint64>() : ids(all.last());
    }

private:
    mutable std::mutex m_mutex;
    QList<QList<Photo>> m_lists;
    rx::Subscription m_subscription;
};

base::Result<void> add(FavoritesProviderLayer& provider, const Photo& photo)
{
    std::optional<base::Result<void>> result;
    provider.addFavorite(photo, [&](base::Result<void> r) { result = r; });
    // If the completion did not run synchronously, `result` is empty, and a default error is
    // returned so the test fails instead of reading an empty optional.
    EXPECT_TRUE(result.has_value()) << "completion did not run before the call returned";
    return result.value_or(base::failure(base::Error()));
}

base::Result<void> remove(FavoritesProviderLayer& provider, const Photo& photo)
{
    std::optional<base::Result<void>> result;
    provider.removeFavorite(photo, [&](base::Result<void> r) { result = r; });
    EXPECT_TRUE(result.has_value()) << "completion did not run before the call returned";
    return result.value_or(base::failure(base::Error()));
}

// The store, with every read from another thread than the one that made it held until
// release(): a provider's rebuilds (on its own queue) wait, its observation is registered.
class HeldReadsDatabase final : public Database {
public:
    base::Result<void> read(const Block& block) override
    {
        // Reads on the thread that built this object pass straight through; reads on other threads
        // wait here.
        if (std::this_thread::get_id() != m_owner) {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this] { return m_open; });
        }
        return m_database.read(block);
    }
    base::Result<void> write(const Block& block) override { return m_database.write(block); }

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // The wait rechecks m_open, which is never reset, so a reader that starts waiting after
        // release() goes straight on.
        m_released.notify_all();
    }

private:
    RealmDatabase m_database;
    const std::thread::id m_owner = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
};

class FavoritesProviderTest : public StoreFixture {
protected:
    std::shared_ptr<FavoritesProviderService> makeProvider()
    {
        return FavoritesProviderService::create(std::make_shared<RealmDatabase>());
    }
};

TEST_F(FavoritesProviderTest, NewProviderPublishesTheEmptyListThenTheStoredOne)
{
    // The first rebuild waits for the store until the recorder has subscribed.
    auto database = std::make_shared<HeldReadsDatabase>();
    auto provider = FavoritesProviderService::create(database);
    // If an assertion returns early, the guard frees any rebuild still blocked, so the provider's
    // queue can finish.
    const auto releaseAtEnd = qScopeGuard([&] { database->release(); });
    ListRecorder recorder(*provider);
    // Exactly one list so far, because the held read keeps the first rebuild from publishing.
    ASSERT_EQ(recorder.lists().size(), 1);
    EXPECT_TRUE(recorder.lists().first().isEmpty());  // the stream's initial value
    database->release();
    // The store's first report. Every list is of the same empty store, however many reports the
    // process-wide notifier sends (one still due for the test before would add one).
    ASSERT_TRUE(waitUntil([&] { return recorder.lists().size() >= 2; }));
    for (const QList<Photo>& list : recorder.lists())
        EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(provider->list().isEmpty());
}

TEST_F(FavoritesProviderTest, DuplicatesAreStoredListedAndRemovedTogether)
{
    auto provider = makeProvider();
    ListRecorder recorder(*provider);
    ASSERT_TRUE(add(*provider, makePhoto(5)).has_value());
    // isFavorite answers from the write just done, without waiting for a published list.
    EXPECT_TRUE(provider->isFavorite(5));  // at once, before any rebuild
    ASSERT_TRUE(add(*provider, makePhoto(5)).has_value());
    // Two adds of id 5 give two entries, not one.
    ASSERT_TRUE(waitUntil([&] { return recorder.lastIds() == QList<qint64>({5, 5}); }));
    EXPECT_EQ(ids(provider->list()), QList<qint64>({5, 5}));

    // A single removal takes away both copies of id 5.
    ASSERT_TRUE(remove(*provider, makePhoto(5)).has_value());
    EXPECT_FALSE(provider->isFavorite(5));
    ASSERT_TRUE(waitUntil([&] { return recorder.lastIds().isEmpty() && provider->list().isEmpty(); }));

    // Removing what is not stored succeeds and changes nothing.
    EXPECT_TRUE(remove(*provider, makePhoto(6)).has_value());
}

TEST_F(FavoritesProviderTest, ListKeepsTheOrderOfAdditions)
{
    auto provider = makeProvider();
    for (qint64 id : {30, 10, 20, 40})
        ASSERT_TRUE(add(*provider, makePhoto(id)).has_value());
    ASSERT_TRUE(waitUntil([&] { return ids(provider->list()) == QList<qint64>({30, 10, 20, 40}); }));
    ASSERT_TRUE(remove(*provider, makePhoto(10)).has_value());
    ASSERT_TRUE(waitUntil([&] { return ids(provider->list()) == QList<qint64>({30, 20, 40}); }));
}

TEST_F(FavoritesProviderTest, TwoProvidersBothSeeAChangeMadeThroughEither)
{
    auto first = makeProvider();
    auto second = makeProvider();
    ListRecorder firstRecorder(*first);
    ListRecorder secondRecorder(*second);

    ASSERT_TRUE(add(*first, makePhoto(1)).has_value());
    ASSERT_TRUE(waitUntil([&] { return firstRecorder.lastIds() == QList<qint64>({1}) && secondRecorder.lastIds() == QList<qint64>({1}); }));
    // This add runs through the second provider on another thread, and it finishes before either
    // list is checked.
    std::thread other([&] { EXPECT_TRUE(add(*second, makePhoto(2)).has_value()); });
    other.join();
    ASSERT_TRUE(waitUntil([&] {
        return ids(first->list()) == QList<qint64>({1, 2}) && ids(second->list()) == QList<qint64>({1, 2});
    }));
    ASSERT_TRUE(remove(*second, makePhoto(1)).has_value());
    ASSERT_TRUE(waitUntil([&] { return ids(first->list()) == QList<qint64>({2}); }));
}

TEST_F(FavoritesProviderTest, PhotosReadBackWithTheirFieldsAndAddressTexts)
{
    auto provider = makeProvider();
    // 9'007'199'254'740'993 is 2^53 + 1, the first integer a double cannot hold. The isFavorite
    // check on ...992 below shows that the id was not rounded. The address mixes escaped
    // non-ASCII, a blank, an escaped ampersand and a fragment.
    const Photo special = makePhoto(9'007'199'254'740'993, "https://archive.example/_p/a/x/%D0%BC%20a.jpg?size=1&q=a%26b#frag");
    ASSERT_TRUE(add(*provider, special).has_value());
    ASSERT_TRUE(waitUntil([&] { return provider->list().size() == 1; }));
    const Photo back = provider->list().first();
    EXPECT_EQ(back.id, special.id);
    EXPECT_EQ(back.file, special.file);
    EXPECT_EQ(back.file.toString(QUrl::FullyEncoded), special.file.toString(QUrl::FullyEncoded));
    EXPECT_EQ(back.thumb, special.thumb);
    EXPECT_EQ(back.location, special.location);
    EXPECT_EQ(back.direction, ShotDirection::eastSouth);
    EXPECT_EQ(back.title, special.title);
    EXPECT_EQ(back.yearFrom, 1900);
    EXPECT_EQ(back.yearTo, 1905);
    EXPECT_TRUE(provider->isFavorite(9'007'199'254'740'993));
    EXPECT_FALSE(provider->isFavorite(9'007'199'254'740'992));

    // record() gives the stored form: the file as its fully encoded text and the direction as the
    // code "es".
    const RealmPhoto stored = FavoritesProviderService::record(special);
    EXPECT_EQ(stored.file, special.file.toString(QUrl::FullyEncoded));
    EXPECT_EQ(stored.direction, "es");
}

TEST_F(FavoritesProviderTest, UnreadableRecordsAreSkippedAndTheOthersPublished)
{
    RealmDatabase database;
    // Records 2 to 5 each carry one flaw: the direction "se", a host with a blank and a bad
    // escape, a relative preview, and a year of 2^40.
    RealmPhoto badDirection = record(2, "bad direction", "se");
    RealmPhoto badAddress = record(3);
    badAddress.file = "http://exa mple.com/%zz";
    RealmPhoto relative = record(4);
    relative.preview = "x/4.jpg";
    RealmPhoto hugeYear = record(5);
    hugeYear.year2 = qint64(1) << 40;
    ASSERT_TRUE(database.add(QList<RealmPhoto>{record(1), badDirection, badAddress, relative, hugeYear, record(6)}).has_value());

    auto provider = makeProvider();
    // The provider is made after the records are written, so its rebuild reads all six and lists
    // only 1 and 6.
    ASSERT_TRUE(waitUntil([&] { return ids(provider->list()) == QList<qint64>({1, 6}); }));
}

// A store whose every operation fails.
class FailingDatabase final : public Database {
public:
    base::Result<void> read(const Block&) override { return base::failure(store::makeError(store::ErrorCode::damagedFile)); }
    base::Result<void> write(const Block&) override { return base::failure(store::makeError(store::ErrorCode::diskFull)); }
};

TEST_F(FavoritesProviderTest, StoreFailuresReachTheCallerUnchanged)
{
    // An add fails with the write error and a removal with the read error, so a removal stops at
    // its read.
    auto provider = FavoritesProviderService::create(std::make_shared<FailingDatabase>());
    ListRecorder recorder(*provider);
    EXPECT_FALSE(provider->isFavorite(1));
    auto added = add(*provider, makePhoto(1));
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error(), store::makeError(store::ErrorCode::diskFull));
    auto removed = remove(*provider, makePhoto(1));
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error(), store::makeError(store::ErrorCode::damagedFile));
    // A short spin gives any late publication time to arrive before the count is checked.
    testsupport::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder.lists().size(), 1);  // only the initial empty list
}

TEST_F(FavoritesProviderTest, ReleasedProviderStopsObserving)
{
    auto provider = makeProvider();
    std::weak_ptr<FavoritesProviderService> weak = provider;
    // Dropping the only strong reference must let the provider be destroyed.
    provider.reset();
    // A rebuild already under way may hold it for a moment; nothing else keeps it alive.
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }));
    // A new provider on the same file still stores and lists afterwards.
    auto other = makeProvider();
    ASSERT_TRUE(add(*other, makePhoto(1)).has_value());
    ASSERT_TRUE(waitUntil([&] { return other->list().size() == 1; }));
}

} // namespace
