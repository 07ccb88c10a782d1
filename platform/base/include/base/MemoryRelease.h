#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace base {

// The program's dealings with the C library's allocator, all in this one place.
//
// - limitArenas(): at most that many malloc arenas. Without a limit every thread that
//   allocates while another does may get an arena of its own (up to 64 MiB each on 64-bit
//   glibc), and memory freed in an arena stays with the process. Call it first thing in
//   main(), before any thread starts.
// - MemoryRelease: hands freed heap memory back to the system (malloc_trim) once caches have
//   dropped enough of it, at most once per interval, so that a busy eviction does not trim
//   on every tile.
// Without glibc both do nothing.

// Returns whether the allocator took the limit. A count below 1 is refused.
bool limitArenas(int count);
// The limit last taken by limitArenas(), 0 when none was.
int arenaLimit();

class MemoryRelease {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Trim = std::function<void()>;

    struct Options {
        // Trim once this much has been dropped since the last trim...
        qint64 thresholdBytes = 16LL * 1024 * 1024;
        // ...and the last trim is at least this old.
        std::chrono::milliseconds minInterval{5000};
    };

    // `trim` defaults to malloc_trim(0), `clock` to the steady clock.
    explicit MemoryRelease(Options options, Trim trim = {}, Clock clock = {});

    // A cache dropped `bytes` of its entries. Trims (on the calling thread, never under this
    // object's lock) when the threshold and the interval allow; returns whether it did. Any thread.
    bool noteDropped(qint64 bytes);

    // New options, counted afresh: drops noted before and the last trim's time are forgotten.
    void setOptions(Options options);
    // Trims for drops held back by the interval, once it has passed: called now and then (the
    // program does from a timer) so that memory dropped just before the program went idle goes
    // back too. Returns whether it trimmed.
    bool releaseIfDue();
    // Replaces the trim function and returns the previous one (tests count trims with it).
    Trim setTrim(Trim trim);
    int trimCount() const;
    // Bytes dropped since the last trim.
    qint64 pendingBytes() const;

    // The instance the program's caches report their drops to.
    static MemoryRelease& process();
    // malloc_trim(0): returns freed heap memory to the system now.
    static void trimNow();

private:
    bool note(qint64 bytes);

    mutable std::mutex m_mutex;
    Options m_options;
    Trim m_trim;
    Clock m_clock;
    qint64 m_pending = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastTrim;
    int m_trims = 0;
};

} // namespace base
