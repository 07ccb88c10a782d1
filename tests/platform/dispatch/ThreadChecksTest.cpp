/*
 * Tests for YM_ASSERT_MAIN_THREAD and YM_ASSERT_ON_QUEUE. Both must pass on their own thread. In
 * death tests they must stop the program on a worker thread, on another serial queue, or (for the
 * queue check) on the main thread. The death message must name the function or queue label and the
 * source file and line.
 */
#include "dispatch/ThreadChecks.h"

#include "WrongThreadCall.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::onWorkerThread;

namespace {

// Two queues, so that other can serve as the wrong queue for checks against checked.
struct Queues {
    dispatch::SerialQueue checked{QStringLiteral("test.checked.queue")};
    dispatch::SerialQueue other{QStringLiteral("test.other.queue")};
};

void mainThreadOnlyWork() { YM_ASSERT_MAIN_THREAD(); }

} // namespace

TEST(ThreadChecks, PassOnTheirOwnThread)
{
    Queues queues;
    mainThreadOnlyWork();
    // The block runs on checked's own thread, so the queue check passes.
    queues.checked.sync([&] { YM_ASSERT_ON_QUEUE(queues.checked); });
}

TEST(ThreadChecksDeathTest, StopTheProgramElsewhereNamingTheFunctionAndTheThreadNeeded)
{
    // A shared_ptr lets each death case copy ownership of the queues into its lambda.
    auto queues = std::make_shared<Queues>();
    const auto queueCheck = [queues] { YM_ASSERT_ON_QUEUE(queues->checked); };
    // These are regexes, so parentheses and dots are escaped and the line number is matched as
    // digits.
    const std::string offMain = "mainThreadOnlyWork\\(\\) must run on the main thread \\(.*ThreadChecksTest\\.cpp:[0-9]+\\)";
    const std::string offQueue = "must run on the queue test\\.checked\\.queue \\(.*ThreadChecksTest\\.cpp:[0-9]+\\)";
    testsupport::expectEachStopsTheProgram({
        {"main check on a worker thread", [] { onWorkerThread(mainThreadOnlyWork); }, offMain},
        {"main check on a serial queue", [queues] { queues->other.sync(mainThreadOnlyWork); }, offMain},
        {"queue check on the main thread", queueCheck, offQueue},
        {"queue check on another queue", [queues, queueCheck] { queues->other.sync(queueCheck); }, offQueue},
        {"queue check on a worker thread", [queueCheck] { onWorkerThread(queueCheck); }, offQueue},
    });
}
