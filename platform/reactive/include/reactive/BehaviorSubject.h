#pragma once

#include "reactive/detail/SubjectBase.h"

namespace rx {

// A value subject: holds a current value. Subscribing replays the current value synchronously,
// then delivers every later one. Feed it (onNext) from any thread. Copies share the same subject,
// and the observables it hands out keep its state alive.
template <class T>
class BehaviorSubject : public detail::SubjectBase<T> {
public:
    explicit BehaviorSubject(T initial)
        : detail::SubjectBase<T>(std::make_shared<detail::SubjectState<T>>(std::move(initial)))
    {
    }

    T value() const { return this->m_state->value(); }
};

} // namespace rx
