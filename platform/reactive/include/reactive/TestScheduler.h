#pragma once

#include "reactive/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>

namespace rx {

// A virtual-time scheduler for tests. Nothing runs until the test moves the clock: work is run
// by advanceBy()/advanceTo()/run(), on the calling thread, by due time, in FIFO order among
// items due at the same time. Work scheduled while running is run too if it falls due within
// the same advance. Scheduling is thread-safe.
class TestScheduler : public Scheduler {
public:
    void schedule(std::function<void()> work) override;
    void scheduleAfter(std::chrono::milliseconds delay, std::function<void()> work) override;

    std::chrono::milliseconds now() const;
    // Moves the clock forward by `delta`, running everything that falls due on the way.
    void advanceBy(std::chrono::milliseconds delta);
    void advanceTo(std::chrono::milliseconds time);
    // Runs what is due now (work scheduled without delay).
    void run();
    std::size_t pendingCount() const;

private:
    mutable std::mutex m_mutex;
    std::chrono::milliseconds m_now{0};
    std::uint64_t m_sequence = 0;
    std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, std::function<void()>> m_queue;
};

} // namespace rx
