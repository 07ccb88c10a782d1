/*
 * Implements the glibc arena limit and a gate that decides when to call the trim function.
 * noteDropped() and releaseIfDue() both go through note(), which updates the pending byte count
 * under the mutex and runs the trim only after releasing it.
 */
#include "base/MemoryRelease.h"

#include <atomic>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base {

namespace {

// The last limit mallopt accepted; atomic, so arenaLimit() may be read from any thread.
std::atomic<int> g_arenaLimit{0};

} // namespace

bool limitArenas(int count)
{
    if (count < 1)
        return false;
#if defined(__GLIBC__)
    if (mallopt(M_ARENA_MAX, count) != 1)
        return false;
    g_arenaLimit = count;
    return true;
#else
    return false;
#endif
}

int arenaLimit()
{
    return g_arenaLimit;
}

MemoryRelease::MemoryRelease(Options options, Trim trim, Clock clock)
    : m_options(options)
    , m_trim(trim ? std::move(trim) : Trim(&MemoryRelease::trimNow))
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

bool MemoryRelease::noteDropped(qint64 bytes)
{
    if (bytes <= 0)
        return false;
    return note(bytes);
}

bool MemoryRelease::releaseIfDue()
{
    return note(0);
}

bool MemoryRelease::note(qint64 bytes)
{
    Trim trim;
    {
        std::lock_guard lock(m_mutex);
        m_pending += bytes;
        // releaseIfDue() adds 0, so it trims only when earlier drops already reached the
        // threshold: drops of 10 MiB and then 7 MiB reach 17 MiB, passing the 16 MiB default.
        if (m_pending <= 0 || m_pending < m_options.thresholdBytes)
            return false;
        const auto now = m_clock();
        // The first trim skips the interval test; drops held back here stay pending for a later
        // call.
        if (m_lastTrim && now - *m_lastTrim < m_options.minInterval)
            return false;
        m_lastTrim = now;
        m_pending = 0;
        ++m_trims;
        // The function is copied under the lock, so it runs unlocked while setTrim() may swap it.
        trim = m_trim;
    }
    trim();
    return true;
}

void MemoryRelease::setOptions(Options options)
{
    std::lock_guard lock(m_mutex);
    m_options = options;
    m_pending = 0;
    m_lastTrim.reset();
}

MemoryRelease::Trim MemoryRelease::setTrim(Trim trim)
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_trim, trim ? std::move(trim) : Trim(&MemoryRelease::trimNow));
}

int MemoryRelease::trimCount() const
{
    std::lock_guard lock(m_mutex);
    return m_trims;
}

qint64 MemoryRelease::pendingBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_pending;
}

MemoryRelease& MemoryRelease::process()
{
    static MemoryRelease instance{Options{}};
    return instance;
}

void MemoryRelease::trimNow()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace base
