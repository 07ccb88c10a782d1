#pragma once

#include "reactive/Observable.h"
#include "reactive/detail/OrderedDelivery.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace rx {

namespace detail {

template <class A, class B>
class CombineLatestState {
public:
    using Pair = std::pair<A, B>;

    explicit CombineLatestState(typename Observable<Pair>::Observer observer)
        : m_observer(std::move(observer))
    {
    }

    void setFirst(const A& value) { update([&] { m_first = value; }); }
    void setSecond(const B& value) { update([&] { m_second = value; }); }

private:
    template <class Set>
    void update(Set&& set)
    {
        std::optional<Pair> combined;
        std::uint64_t stamp = 0;
        {
            std::lock_guard lock(m_mutex);
            set();
            if (!m_first || !m_second)
                return;
            combined.emplace(*m_first, *m_second);
            stamp = ++m_stamp;
        }
        m_order.deliver(stamp, [&] { m_observer(*combined); });
    }

    typename Observable<Pair>::Observer m_observer;
    std::mutex m_mutex;
    std::optional<A> m_first;
    std::optional<B> m_second;
    std::uint64_t m_stamp = 0;
    OrderedDelivery m_order;
};

} // namespace detail

// Pairs of the latest values of both streams: the first once both have emitted, then one on every
// value of either. Safe with both streams emitting on different threads: the pair delivered last
// is always the newest.
template <class A, class B>
Observable<std::pair<A, B>> combineLatest(Observable<A> first, Observable<B> second)
{
    using Pair = std::pair<A, B>;
    return Observable<Pair>::create([first, second](typename Observable<Pair>::Observer observer) {
        auto state = std::make_shared<detail::CombineLatestState<A, B>>(std::move(observer));
        Subscription a = first.subscribe([state](const A& value) { state->setFirst(value); });
        Subscription b = second.subscribe([state](const B& value) { state->setSecond(value); });
        return Subscription([a, b]() mutable {
            a.dispose();
            b.dispose();
        });
    });
}

} // namespace rx
