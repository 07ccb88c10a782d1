#pragma once

#include "reactive/detail/SubjectBase.h"

namespace rx {

// An event subject: delivers each value to the observers subscribed at that moment and
// remembers nothing. Feed it (onNext) from any thread. Copies share the same subject, and the
// observables it hands out keep its state alive.
template <class T>
class PublishSubject : public detail::SubjectBase<T> {
public:
    PublishSubject()
        : detail::SubjectBase<T>(std::make_shared<detail::SubjectState<T>>())
    {
    }
};

} // namespace rx
