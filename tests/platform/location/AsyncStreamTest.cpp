/*
 * Tests for location::AsyncStream and StreamFanOut. The producer calls yield(), and the consumer
 * calls next(), which blocks until a value comes or the stream ends, and then returns
 * std::nullopt. finish() keeps buffered values readable, while cancel() drops them and wakes a
 * waiting consumer. The termination handler runs once and is told whether the stream was
 * cancelled, and after the end yield() returns false. Several tests run a producer and a consumer
 * on separate threads to check blocking, wake-up and per-producer ordering.
 */
#include "location/AsyncStream.h"
#include "location/StreamFanOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using location::AsyncStream;
using Termination = AsyncStream<int>::Termination;

namespace {

// Records the termination handler's calls.
struct TerminationLog {
    // The counters are atomic because the handler runs on whichever thread ends the stream, which
    // can be a thread other than the test's.
    std::atomic<int> calls = 0;
    std::atomic<int> cancelled = 0;

    AsyncStream<int>::TerminationHandler handler()
    {
        // The lambda captures this, so the log must still exist whenever the stream calls the
        // handler.
        return [this](Termination how) {
            ++calls;
            if (how == Termination::Cancelled)
                ++cancelled;
        };
    }
};

// Uses next() without a timeout, so it must only be given a stream that is already finished or
// cancelled, or it would block forever.
std::vector<int> drain(AsyncStream<int>& stream)
{
    std::vector<int> values;
    while (auto value = stream.next())
        values.push_back(*value);
    return values;
}

} // namespace

TEST(AsyncStream, ConsumerOnAnotherThreadBlocksUntilValuesAndEnd)
{
    auto stream = std::make_shared<AsyncStream<int>>();
    std::atomic<int> received = 0;
    std::vector<int> values;
    std::thread consumer([&] {
        while (auto value = stream->next()) {
            values.push_back(*value);
            ++received;
        }
    });
    // The pause gives the consumer time to block inside next(); received still being 0 then shows
    // that next() waits.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(received, 0) << "next() waits while nothing was yielded";
    EXPECT_TRUE(stream->yield(1));
    // Spins until the consumer has taken 1, so that 2 and 3 are yielded while it is already
    // consuming.
    while (received < 1)
        std::this_thread::yield();
    EXPECT_TRUE(stream->yield(2));
    EXPECT_TRUE(stream->yield(3));
    // finish() lets the consumer read 2 and 3 and then get nullopt, which ends its loop so join()
    // returns.
    stream->finish();
    consumer.join();
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(stream->yield(4));
    EXPECT_EQ(stream->next(), std::nullopt);
}

TEST(AsyncStream, FinishKeepsBufferedValuesAndTellsTheProducerOnce)
{
    AsyncStream<int> stream;
    TerminationLog log;
    stream.setOnTermination(log.handler());
    stream.yield(1);
    stream.yield(2);
    stream.finish();
    // A second finish() and a later cancel() do not run the handler again: one call, and none
    // marked cancelled.
    stream.finish();
    stream.cancel();
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.cancelled, 0);
    EXPECT_TRUE(stream.isTerminated());
}

TEST(AsyncStream, FinishedValuesStayReadable)
{
    AsyncStream<int> stream;
    stream.yield(1);
    stream.yield(2);
    stream.finish();
    EXPECT_EQ(drain(stream), (std::vector<int>{1, 2}));
}

TEST(AsyncStream, CancelWakesTheConsumerDropsValuesAndTellsTheProducer)
{
    auto stream = std::make_shared<AsyncStream<int>>();
    TerminationLog log;
    stream->setOnTermination(log.handler());
    std::atomic<bool> woke = false;
    std::thread consumer([&] {
        EXPECT_EQ(stream->next(), std::nullopt);
        woke = true;
    });
    // The consumer is blocked in next() by now, and cancel() must wake it with nullopt.
    std::this_thread::sleep_for(30ms);
    stream->cancel();
    consumer.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.cancelled, 1);
    EXPECT_FALSE(stream->yield(5)) << "the producer learns that nobody reads any more";

    AsyncStream<int> buffered;
    buffered.yield(1);
    buffered.cancel();
    EXPECT_EQ(buffered.next(), std::nullopt) << "cancelling drops unread values";
}

TEST(AsyncStream, DroppingTheConsumersReferenceCancels)
{
    TerminationLog log;
    auto stream = std::make_shared<AsyncStream<int>>();
    stream->setOnTermination(log.handler());
    // The weak_ptr shows that the stream was destroyed when the only shared_ptr was reset;
    // destroying a stream that never ended counts as a cancel, even with a value still buffered.
    const std::weak_ptr<AsyncStream<int>> producer = stream;
    stream->yield(1);
    stream.reset();
    EXPECT_TRUE(producer.expired());
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.cancelled, 1);
}

TEST(AsyncStream, HandlerSetAfterTheEndRunsAtOnce)
{
    AsyncStream<int> stream;
    // The stream has already ended, so setOnTermination calls the new handler at once with the
    // finished, not cancelled, outcome.
    stream.finish();
    TerminationLog log;
    stream.setOnTermination(log.handler());
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.cancelled, 0);
}

TEST(AsyncStream, TimedNextGivesUpWithoutEndingTheStream)
{
    AsyncStream<int> stream;
    const auto start = std::chrono::steady_clock::now();
    // The timed next() returns nullopt after roughly its 40 ms and leaves the stream open, so a
    // value yielded later is still delivered.
    EXPECT_EQ(stream.next(40ms), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 35ms);
    EXPECT_FALSE(stream.isTerminated());
    stream.yield(7);
    EXPECT_EQ(stream.next(1s), 7);
}

TEST(AsyncStream, ManyProducersLoseNothingAndKeepEachProducersOrder)
{
    constexpr int kProducers = 4;
    constexpr int kEach = 2000;
    auto stream = std::make_shared<AsyncStream<int>>();
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([stream, p] {
            // Each value encodes its producer: p * kEach + i. For example, producer 2's fifth
            // value is 2 * 2000 + 4 = 4004, and 4004 / 2000 gives 2 back at the consumer.
            for (int i = 0; i < kEach; ++i)
                stream->yield(p * kEach + i);
        });
    std::vector<int> lastSeen(kProducers, -1);
    int count = 0;
    std::thread consumer([&] {
        // Nobody finishes this stream, so the consumer stops by count. An ASSERT inside the lambda
        // only returns from the lambda.
        while (count < kProducers * kEach) {
            const auto value = stream->next();
            ASSERT_TRUE(value);
            const int producer = *value / kEach;
            // Values from one producer must arrive in increasing order, although values from
            // different producers may interleave.
            EXPECT_GT(*value, lastSeen[producer]);
            lastSeen[producer] = *value;
            ++count;
        }
    });
    for (auto& producer : producers)
        producer.join();
    consumer.join();
    EXPECT_EQ(count, kProducers * kEach);
}

TEST(StreamFanOut, YieldsToOpenStreamsOnly)
{
    location::StreamFanOut<int> fanOut;
    auto first = fanOut.add();
    auto second = fanOut.add();
    auto dropped = fanOut.add();
    EXPECT_EQ(fanOut.size(), 3u);
    // size() counts open streams only: dropping the last reference to one stream and cancelling
    // another both remove them, leaving first.
    dropped.reset();
    second->cancel();
    EXPECT_EQ(fanOut.size(), 1u);

    fanOut.yield(1);
    // late is added after 1 was yielded, so it gets only 2. finishAll() ends every stream, so
    // draining them stops, and the cancelled second stream yields nothing.
    auto late = fanOut.add();
    fanOut.yield(2);
    fanOut.finishAll();
    EXPECT_EQ(fanOut.size(), 0u);
    EXPECT_EQ(drain(*first), (std::vector<int>{1, 2}));
    EXPECT_EQ(drain(*late), (std::vector<int>{2})) << "a new stream gets only later values";
    EXPECT_EQ(second->next(), std::nullopt);
}
