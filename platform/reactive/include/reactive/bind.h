#pragma once

#include "reactive/BehaviorSubject.h"
#include "reactive/Observable.h"
#include "reactive/PublishSubject.h"

namespace rx {

// Forwards every value of `source` into `target` (a BehaviorSubject or a PublishSubject) until
// the returned subscription is disposed. The binding shares the subject's state, so the subject
// lives as long as the binding.
template <class T>
Subscription bind(const Observable<T>& source, detail::SubjectBase<T>& target)
{
    return source.subscribe([target](const T& value) mutable { target.onNext(value); });
}

template <class T>
struct BindToOperator {
    detail::SubjectBase<T> target;

    Subscription operator()(const Observable<T>& source) const
    {
        detail::SubjectBase<T> copy = target;
        return bind(source, copy);
    }
};

// `source | rx::bindTo(subject)`: the same as bind(source, subject).
template <class T>
BindToOperator<T> bindTo(detail::SubjectBase<T>& target)
{
    return {target};
}

} // namespace rx
