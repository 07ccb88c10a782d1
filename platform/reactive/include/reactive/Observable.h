#pragma once

#include "reactive/DisposeBag.h"
#include "reactive/Subscription.h"

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

namespace rx {

// A stream of values of type T. Streams carry values only: no error or completion events
// (errors travel as values on streams of their own). Cheap to copy: copies share the source.
//
// subscribe(onNext) returns a Subscription the caller must keep; subscribe(onNext, bag) hands it
// to `bag` instead (a synchronous replay reaches the observer before the call returns).
// Once dispose() has returned on a thread, that thread's later emissions never reach the
// observer (across threads: an atomic flag is checked before each call). Disposing also
// disposes the upstream subscriptions the stream was built on.
template <class T>
class Observable {
public:
    using ValueType = T;
    using Observer = std::function<void(const T&)>;
    using OnSubscribe = std::function<Subscription(Observer)>;

    // A stream that never emits.
    Observable()
        : Observable(create([](const Observer&) { return Subscription(); }))
    {
    }

    static Observable create(OnSubscribe onSubscribe)
    {
        return Observable(std::make_shared<const OnSubscribe>(std::move(onSubscribe)));
    }

    Subscription subscribe(Observer onNext) const
    {
        Subscription subscription;
        if (!onNext)
            return subscription;
        Observer guarded = [subscription, onNext = std::move(onNext)](const T& value) {
            if (!subscription.isDisposed())
                onNext(value);
        };
        Subscription upstream = (*m_onSubscribe)(std::move(guarded));
        subscription.addTeardown([upstream]() mutable { upstream.dispose(); });
        // A stream that ends by itself (take) shows as disposed here too.
        upstream.addTeardown(subscription.weakDisposer());
        return subscription;
    }

    void subscribe(Observer onNext, DisposeBag& bag) const { bag.add(subscribe(std::move(onNext))); }

private:
    explicit Observable(std::shared_ptr<const OnSubscribe> onSubscribe)
        : m_onSubscribe(std::move(onSubscribe))
    {
    }

    std::shared_ptr<const OnSubscribe> m_onSubscribe;
};

// Composition reads left to right: `source | rx::map(f) | rx::filter(p)`.
template <class T, class Operator>
    requires std::invocable<const Operator&, const Observable<T>&>
auto operator|(const Observable<T>& source, const Operator& op)
{
    return op(source);
}

} // namespace rx
