#pragma once

#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"

#include <QtGlobal>

// Checks that code tied to one thread runs there:
//   YM_ASSERT_MAIN_THREAD();          the main thread (the QCoreApplication's)
//   YM_ASSERT_ON_QUEUE(m_queue);      a work item of that dispatch::SerialQueue
// Active where NDEBUG is not defined, and wherever the build defines YM_THREAD_CHECKS (the CMake
// option of that name, on in every build type but Release and MinSizeRel). A failed check stops
// the program with a message naming the function, the place and the thread it needed.
// Inactive checks evaluate nothing.

#if !defined(NDEBUG) || defined(YM_THREAD_CHECKS)
#define YM_THREAD_CHECKS_ACTIVE 1
#else
#define YM_THREAD_CHECKS_ACTIVE 0
#endif

namespace dispatch {

namespace detail {

[[noreturn]] void failMainThreadCheck(const char* function, const char* file, int line);
[[noreturn]] void failQueueCheck(const SerialQueue& queue, const char* function, const char* file, int line);

} // namespace detail

} // namespace dispatch

#if YM_THREAD_CHECKS_ACTIVE
#define YM_ASSERT_MAIN_THREAD()                                                               \
    do {                                                                                      \
        if (!::dispatch::MainQueue::isCurrent())                                              \
            ::dispatch::detail::failMainThreadCheck(Q_FUNC_INFO, __FILE__, __LINE__);         \
    } while (false)
#define YM_ASSERT_ON_QUEUE(queue)                                                             \
    do {                                                                                      \
        const ::dispatch::SerialQueue& ymCheckedQueue = (queue);                              \
        if (!ymCheckedQueue.isCurrent())                                                      \
            ::dispatch::detail::failQueueCheck(ymCheckedQueue, Q_FUNC_INFO, __FILE__, __LINE__); \
    } while (false)
#else
#define YM_ASSERT_MAIN_THREAD() \
    do {                        \
    } while (false)
#define YM_ASSERT_ON_QUEUE(queue) \
    do {                          \
    } while (false)
#endif
