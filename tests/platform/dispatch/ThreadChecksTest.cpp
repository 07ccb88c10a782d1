#include "dispatch/ThreadChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

struct Queues {
    dispatch::SerialQueue checked{QStringLiteral("test.checked.queue")};
    dispatch::SerialQueue other{QStringLiteral("test.other.queue")};
};

void onMainThread(const std::function<void()>& check) { check(); }

void onWorkerThread(const std::function<void()>& check) { std::thread(check).join(); }

void mainThreadOnlyWork() { YM_ASSERT_MAIN_THREAD(); }

} // namespace

// Each row runs one check from one place; a row with a pattern must stop the program with a
// message that matches it, a row without one must pass.
TEST(ThreadChecksDeathTest, ChecksPassOnTheirThreadAndStopTheProgramElsewhere)
{
    if (!YM_THREAD_CHECKS_ACTIVE)
        GTEST_SKIP() << "thread checks are compiled out of this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto queues = std::make_shared<Queues>();
    const auto mainThreadCheck = [] { YM_ASSERT_MAIN_THREAD(); };
    const auto queueCheck = [queues] { YM_ASSERT_ON_QUEUE(queues->checked); };
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* death; // nullptr: the check passes
    };
    const Row rows[] = {
        {"main check on the main thread", [&] { onMainThread(mainThreadCheck); }, nullptr},
        {"main check on a worker thread", [&] { onWorkerThread(mainThreadCheck); }, "must run on the main thread"},
        {"main check on a serial queue", [&] { queues->other.sync(mainThreadCheck); }, "must run on the main thread"},
        {"queue check on its queue", [&] { queues->checked.sync(queueCheck); }, nullptr},
        {"queue check on the main thread", [&] { onMainThread(queueCheck); }, "must run on the queue test\\.checked\\.queue"},
        {"queue check on another queue", [&] { queues->other.sync(queueCheck); }, "must run on the queue test\\.checked\\.queue"},
        {"queue check on a worker thread", [&] { onWorkerThread(queueCheck); }, "must run on the queue test\\.checked\\.queue"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.death)
            EXPECT_DEATH(row.call(), row.death);
        else
            row.call();
    }
}

TEST(ThreadChecksDeathTest, TheMessageNamesTheFunctionAndThePlace)
{
    if (!YM_THREAD_CHECKS_ACTIVE)
        GTEST_SKIP() << "thread checks are compiled out of this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(onWorkerThread(mainThreadOnlyWork), "mainThreadOnlyWork\\(\\) must run on the main thread \\(.*ThreadChecksTest\\.cpp:[0-9]+\\)");
}
