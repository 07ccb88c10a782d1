/*
 * Table-driven virtual-time tests of debounce, throttleLatest and observeOn. runTimeline sends
 * each input value at its millisecond on a TestScheduler and records each output with the time it
 * appeared. It then advances far enough to flush pending timers and disposes. expectTimelines runs
 * one operator over many rows, with the row name traced on failure.
 */
#include "reactive/PublishSubject.h"
#include "reactive/TestScheduler.h"
#include "reactive/debounce.h"
#include "reactive/observeOn.h"
#include "reactive/skip.h"
#include "reactive/throttle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Timeline = std::vector<std::pair<int, int>>; // (time in ms, value)

// One case: a label for the failure trace, the input timeline and the expected output timeline,
// both as (ms, value).
struct TimingRow {
    const char* name;
    Timeline input;
    Timeline expected;
};

using Operator = std::function<rx::Observable<int>(rx::Observable<int>, rx::SchedulerPtr)>;

// Feeds `input` on virtual time and records each emission with the time it happened.
Timeline runTimeline(const Operator& op, const Timeline& input)
{
    auto scheduler = std::make_shared<rx::TestScheduler>();
    rx::PublishSubject<int> subject;
    Timeline output;
    auto subscription = op(subject.asObservable(), scheduler).subscribe([&](int v) {
        output.emplace_back(static_cast<int>(scheduler->now().count()), v);
    });
    for (const auto& [time, value] : input) {
        // Work due at or before this time runs before the value is sent. A timer ending at the
        // same millisecond therefore fires first: debounce of 1@0 and 2@100 gives 1 at 100 and 2
        // at 200.
        scheduler->advanceTo(std::chrono::milliseconds(time));
        subject.onNext(value);
    }
    // 10s lies far beyond every input, so every pending timer fires before the output is returned.
    scheduler->advanceBy(10s);
    subscription.dispose();
    return output;
}

void expectTimelines(const Operator& op, const std::vector<TimingRow>& rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runTimeline(op, row.input), row.expected);
    }
}

} // namespace

TEST(Debounce, EmitsTheLastValueAfterAQuietPeriod)
{
    const Operator op = [](auto source, auto scheduler) { return source | rx::debounce(100ms, scheduler); };
    // Each value restarts the 100ms quiet timer. In the burst, 1@0 and 2@50 are replaced, and
    // 3@120 comes out at 120 + 100 = 220.
    expectTimelines(op, {
        {"single value", {{0, 1}}, {{100, 1}}},
        {"a burst yields its last value", {{0, 1}, {50, 2}, {120, 3}}, {{220, 3}}},
        {"two bursts", {{0, 1}, {150, 2}}, {{100, 1}, {250, 2}}},
        {"value at the moment the quiet period ends", {{0, 1}, {100, 2}}, {{100, 1}, {200, 2}}},
        {"nothing in, nothing out", {}, {}},
    });
}

TEST(ThrottleLatest, PassesTheFirstAtOnceAndTheLatestAtEachIntervalEnd)
{
    const Operator op = [](auto source, auto scheduler) { return source | rx::throttleLatest(100ms, scheduler); };
    // The first value passes at once and opens a 100ms interval, and the newest value held in it
    // is sent when the interval ends. In "held value opens the next interval", 2@50 is sent at 100
    // and opens 100–200. There 4@180 replaces 3@120 and is sent at 200.
    expectTimelines(op, {
        {"single value", {{0, 1}}, {{0, 1}}},
        {"burst keeps the latest", {{0, 1}, {10, 2}, {20, 3}}, {{0, 1}, {100, 3}}},
        {"spaced values all pass at once", {{0, 1}, {150, 2}}, {{0, 1}, {150, 2}}},
        {"held value opens the next interval", {{0, 1}, {50, 2}, {120, 3}, {180, 4}}, {{0, 1}, {100, 2}, {200, 4}}},
        {"quiet interval ends throttling", {{0, 1}, {50, 2}, {250, 3}}, {{0, 1}, {100, 2}, {250, 3}}},
        {"value right at the interval end", {{0, 1}, {100, 2}}, {{0, 1}, {100, 2}}},
    });
}

TEST(Timing, DisposeDropsScheduledValues)
{
    struct Row {
        const char* name;
        Operator op;
    };
    const std::vector<Row> rows = {
        {"debounce", [](auto s, auto sch) { return s | rx::debounce(100ms, sch); }},
        {"throttleLatest", [](auto s, auto sch) { return s | rx::throttleLatest(100ms, sch) | rx::skip(1); }},
        {"observeOn", [](auto s, auto sch) { return s | rx::observeOn(sch); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto scheduler = std::make_shared<rx::TestScheduler>();
        rx::PublishSubject<int> subject;
        int seen = 0;
        auto subscription = row.op(subject.asObservable(), scheduler).subscribe([&](int) { ++seen; });
        subject.onNext(1);
        subject.onNext(2);
        subscription.dispose();
        // Disposal comes before any scheduled work runs, so advancing afterwards must deliver
        // nothing.
        scheduler->advanceBy(1s);
        EXPECT_EQ(seen, 0);
    }
}

TEST(ObserveOn, DeliversThroughTheSchedulerInOrder)
{
    auto scheduler = std::make_shared<rx::TestScheduler>();
    rx::PublishSubject<int> subject;
    std::vector<int> seen;
    auto subscription = (subject.asObservable() | rx::observeOn(scheduler)).subscribe([&](int v) { seen.push_back(v); });
    for (int v : {1, 2, 3})
        subject.onNext(v);
    EXPECT_TRUE(seen.empty());
    // Each value is queued as its own scheduled item, and none has run yet.
    EXPECT_EQ(scheduler->pendingCount(), 3u);
    scheduler->run();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    subscription.dispose();
}
