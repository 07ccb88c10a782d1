#pragma once

#include <cstdint>
#include <mutex>

namespace rx::detail {

// Calls one observer from one thread at a time and keeps stamped values in order: a value
// stamped older than one already delivered is dropped, so the last value delivered is the
// newest. Stamp 0 means "unordered" (events): always delivered. The lock is recursive so the
// observer may feed its own source again.
class OrderedDelivery {
public:
    template <class Call>
    void deliver(std::uint64_t stamp, Call&& call)
    {
        std::lock_guard lock(m_mutex);
        if (stamp != 0) {
            if (stamp <= m_delivered)
                return;
            m_delivered = stamp;
        }
        call();
    }

private:
    std::recursive_mutex m_mutex;
    std::uint64_t m_delivered = 0;
};

} // namespace rx::detail
