#pragma once

#include "base/MemoryRelease.h"

#include <atomic>
#include <memory>

namespace testsupport {

// While it lives, base::MemoryRelease::process() counts its trims here instead of trimming,
// with the given options; then it gets back its own trim and options.
class TrimCounter {
public:
    explicit TrimCounter(base::MemoryRelease::Options options)
    {
        base::MemoryRelease::process().setOptions(options);
        m_previous = base::MemoryRelease::process().setTrim([count = m_count] { ++*count; });
    }
    ~TrimCounter()
    {
        base::MemoryRelease::process().setTrim(m_previous);
        base::MemoryRelease::process().setOptions({});
    }
    TrimCounter(const TrimCounter&) = delete;
    TrimCounter& operator=(const TrimCounter&) = delete;

    int count() const { return *m_count; }

private:
    std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
    base::MemoryRelease::Trim m_previous;
};

} // namespace testsupport
