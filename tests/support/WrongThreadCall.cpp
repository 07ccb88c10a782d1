/*
 * Runs each wrong-thread call as a death test, and runs work on a fresh thread joined at once.
 */
#include "WrongThreadCall.h"

#include "dispatch/ThreadChecks.h"

#include <gtest/gtest.h>

#include <thread>

namespace testsupport {

void expectEachStopsTheProgram(const std::vector<WrongThreadCall>& calls)
{
    if (!YM_THREAD_CHECKS_ACTIVE)
        GTEST_SKIP() << "thread checks are compiled out of this build";
    // The threadsafe style starts the test binary anew for each death test instead of forking a
    // process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const WrongThreadCall& row : calls) {
        SCOPED_TRACE(row.name);
        EXPECT_DEATH(row.call(), row.death);
    }
}

void onWorkerThread(const std::function<void()>& work) { std::thread(work).join(); }

} // namespace testsupport
