#pragma once

#include "reactive/Observable.h"
#include "reactive/detail/SubjectState.h"

#include <memory>

namespace rx::detail {

// What both subjects share: a handle on the shared state, and the ways to observe it.
template <class T>
class SubjectBase {
public:
    void onNext(T value) { m_state->publish(value); }

    Observable<T> asObservable() const
    {
        return Observable<T>::create([state = m_state](typename Observable<T>::Observer observer) {
            return state->subscribe(std::move(observer));
        });
    }

    Subscription subscribe(typename Observable<T>::Observer onNext) const
    {
        return asObservable().subscribe(std::move(onNext));
    }

    void subscribe(typename Observable<T>::Observer onNext, DisposeBag& bag) const
    {
        asObservable().subscribe(std::move(onNext), bag);
    }

    // Observers currently subscribed (for tests and diagnostics).
    std::size_t observerCount() const { return m_state->observerCount(); }

protected:
    explicit SubjectBase(std::shared_ptr<SubjectState<T>> state)
        : m_state(std::move(state))
    {
    }

    std::shared_ptr<SubjectState<T>> m_state;
};

} // namespace rx::detail
