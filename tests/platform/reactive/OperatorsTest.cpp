/*
 * Checks the reactive operators: value transforms, dropping absent optionals, skip and take
 * counting, combining streams, binding into subjects and disposing composed chains. Each check
 * subscribes a Recorder, which appends every delivered value in order. It then pushes values into
 * publish subjects, which deliver only later values, or behaviour subjects, which first replay
 * their current value to each new subscriber, and compares what was recorded. Observer counts on
 * the subjects show whether upstream subscriptions were released.
 */
#include "reactive/Reactive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Subscribes in its constructor and holds the subscription as a member for its lifetime; the
// callback captures `this`, so each Recorder stays where it was built.
template <class T>
struct Recorder {
    std::vector<T> values;
    rx::Subscription subscription;

    explicit Recorder(const rx::Observable<T>& stream)
        : subscription(stream.subscribe([this](const T& v) { values.push_back(v); }))
    {
    }
};

} // namespace

TEST(Operators, StatelessOperatorsTransformEachValue)
{
    rx::PublishSubject<int> numbers;
    Recorder<std::string> mapped(numbers.asObservable() | rx::map([](int v) { return std::to_string(v * 10); }));
    Recorder<int> filtered(numbers.asObservable() | rx::filter([](int v) { return v % 2 == 0; }));
    // The filter runs first: 1 is dropped, and 2, 3 and 4 become 102, 103 and 104.
    Recorder<int> chained(numbers.asObservable() | rx::filter([](int v) { return v > 1; }) | rx::map([](int v) { return v + 100; }));
    for (int v : {1, 2, 3, 4})
        numbers.onNext(v);
    EXPECT_EQ(mapped.values, (std::vector<std::string>{"10", "20", "30", "40"}));
    EXPECT_EQ(filtered.values, (std::vector<int>{2, 4}));
    EXPECT_EQ(chained.values, (std::vector<int>{102, 103, 104}));
}

TEST(Operators, CompactDropsAbsentValues)
{
    rx::BehaviorSubject<std::optional<int>> maybe(std::nullopt);
    // The initial nullopt is replayed at subscription and dropped, like the later one.
    Recorder<int> present(maybe.asObservable() | rx::compact());
    maybe.onNext(1);
    maybe.onNext(std::nullopt);
    maybe.onNext(2);
    EXPECT_EQ(present.values, (std::vector<int>{1, 2}));
}

TEST(Operators, SkipAndTakeCountPerSubscriptionIncludingTheReplay)
{
    struct Row {
        const char* name;
        std::function<rx::Observable<int>(rx::Observable<int>)> apply;
        std::vector<int> expected;
    };
    const std::vector<Row> rows = {
        {"skip(0)", [](auto s) { return s | rx::skip(0); }, {0, 1, 2, 3}},
        {"skip(1) drops the replay", [](auto s) { return s | rx::skip(1); }, {1, 2, 3}},
        {"skip(10)", [](auto s) { return s | rx::skip(10); }, {}},
        {"take(0)", [](auto s) { return s | rx::take(0); }, {}},
        {"first() is the replay", [](auto s) { return s | rx::first(); }, {0}},
        {"take(3)", [](auto s) { return s | rx::take(3); }, {0, 1, 2}},
        {"skip(1) | first()", [](auto s) { return s | rx::skip(1) | rx::first(); }, {1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The subject replays 0 at subscription, so that value counts towards skip and take before
        // 1, 2 and 3 arrive.
        rx::BehaviorSubject<int> subject(0);
        Recorder<int> recorded(row.apply(subject.asObservable()));
        for (int v : {1, 2, 3})
            subject.onNext(v);
        EXPECT_EQ(recorded.values, row.expected);
    }
}

TEST(Operators, TakeEndsTheUpstreamSubscriptionByItself)
{
    rx::BehaviorSubject<int> subject(7);
    // first() is satisfied by the replayed 7 during subscribe, and by then it must have dropped
    // its upstream observer and disposed its own subscription.
    Recorder<int> one(subject.asObservable() | rx::first());
    EXPECT_EQ(one.values, (std::vector<int>{7}));
    EXPECT_EQ(subject.observerCount(), 0u) << "take must unsubscribe even when satisfied by the replay";
    EXPECT_TRUE(one.subscription.isDisposed());

    rx::PublishSubject<int> events;
    Recorder<int> two(events.asObservable() | rx::take(2));
    events.onNext(1);
    // After one of two values take still observes; after the second it unsubscribes, so 3 is never
    // recorded.
    EXPECT_EQ(events.observerCount(), 1u);
    events.onNext(2);
    events.onNext(3);
    EXPECT_EQ(two.values, (std::vector<int>{1, 2}));
    EXPECT_EQ(events.observerCount(), 0u);
}

TEST(Operators, CombineLatestWaitsForBothThenEmitsOnEachChange)
{
    rx::PublishSubject<int> a;
    rx::BehaviorSubject<std::string> b("x");
    Recorder<std::pair<int, std::string>> combined(rx::combineLatest(a.asObservable(), b.asObservable()));
    // b's replayed "x" alone is not enough; nothing comes until a has a value, then every change
    // on either side emits the latest pair.
    EXPECT_TRUE(combined.values.empty());
    a.onNext(1);
    b.onNext("y");
    a.onNext(2);
    using P = std::pair<int, std::string>;
    EXPECT_EQ(combined.values, (std::vector<P>{{1, "x"}, {1, "y"}, {2, "y"}}));
}

TEST(Operators, WithLatestFromEmitsOnSourceValuesOnceTheOtherHasOne)
{
    rx::PublishSubject<int> source;
    rx::PublishSubject<std::string> other;
    Recorder<std::pair<int, std::string>> paired(source.asObservable() | rx::withLatestFrom(other.asObservable()));
    // 1 arrives before `other` has a value and is dropped; changes on `other` emit nothing but set
    // the value later source values pair with, and "c" follows the last source value.
    source.onNext(1);
    other.onNext("a");
    other.onNext("b");
    source.onNext(2);
    source.onNext(3);
    other.onNext("c");
    using P = std::pair<int, std::string>;
    EXPECT_EQ(paired.values, (std::vector<P>{{2, "b"}, {3, "b"}}));

    // A value subject as the other stream pairs with the source's own replay.
    rx::BehaviorSubject<int> current(1);
    rx::BehaviorSubject<std::string> label("one");
    // The replayed 1 pairs with "one", so label's value is already held when current replays.
    Recorder<std::pair<int, std::string>> replayed(current.asObservable() | rx::withLatestFrom(label.asObservable()));
    EXPECT_EQ(replayed.values, (std::vector<P>{{1, "one"}}));
}

TEST(Operators, BindForwardsIntoSubjectsUntilDisposed)
{
    rx::PublishSubject<int> source;
    rx::BehaviorSubject<int> value(0);
    rx::PublishSubject<int> events;
    std::vector<int> seenEvents;
    rx::DisposeBag bag;
    // The events subscriber lives in `bag` for the whole test and is untouched by the disposals
    // below.
    events.subscribe([&](int v) { seenEvents.push_back(v); }, bag);

    // bind feeds the BehaviorSubject directly; bindTo ends a chain, here one that negates each
    // value into `events`.
    rx::Subscription toValue = rx::bind(source.asObservable(), value);
    rx::Subscription toEvents = source.asObservable() | rx::map([](int v) { return -v; }) | rx::bindTo(events);
    source.onNext(4);
    EXPECT_EQ(value.value(), 4);
    // After both disposals, 5 reaches neither subject, and source has no observers left.
    toValue.dispose();
    toEvents.dispose();
    source.onNext(5);
    EXPECT_EQ(value.value(), 4);
    EXPECT_EQ(seenEvents, (std::vector<int>{-4}));
    EXPECT_EQ(source.observerCount(), 0u);
}

TEST(Operators, DisposingAComposedSubscriptionReleasesEveryUpstreamObserver)
{
    rx::PublishSubject<int> a;
    rx::BehaviorSubject<int> b(0);
    rx::PublishSubject<int> c;
    auto scheduler = std::make_shared<rx::TestScheduler>();
    // The chain is only described here; the subjects gain observers when it is subscribed.
    auto chain = rx::combineLatest(a.asObservable() | rx::map([](int v) { return v * 2; }), b.asObservable())
        | rx::withLatestFrom(c.asObservable())
        | rx::debounce(std::chrono::milliseconds(10), scheduler)
        | rx::throttleLatest(std::chrono::milliseconds(10), scheduler)
        | rx::observeOn(scheduler)
        | rx::skip(1)
        | rx::take(5);
    int seen = 0;
    {
        rx::DisposeBag bag;
        chain.subscribe([&](const auto&) { ++seen; }).disposed(bag);
        // Subscribing adds exactly one observer to each subject, however many operators lie
        // between.
        EXPECT_EQ(a.observerCount(), 1u);
        EXPECT_EQ(b.observerCount(), 1u);
        EXPECT_EQ(c.observerCount(), 1u);
    }
    // Leaving the scope destroyed the bag, which disposed the subscription through every operator,
    // the scheduler-based ones included.
    EXPECT_EQ(a.observerCount(), 0u);
    EXPECT_EQ(b.observerCount(), 0u);
    EXPECT_EQ(c.observerCount(), 0u);
    a.onNext(1);
    // Even after a new value and 100 ms of scheduler time, nothing is delivered after disposal.
    scheduler->advanceBy(std::chrono::milliseconds(100));
    EXPECT_EQ(seen, 0);
}
