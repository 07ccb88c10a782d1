#pragma once

#include "reactive/Observable.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace rx {

struct TakeOperator {
    std::size_t count;

    template <class T>
    Observable<T> operator()(const Observable<T>& source) const
    {
        return Observable<T>::create([source, count = count](typename Observable<T>::Observer observer) {
            Subscription own;
            if (count == 0) {
                own.dispose();
                return own;
            }
            auto seen = std::make_shared<std::atomic<std::size_t>>(0);
            Subscription upstream = source.subscribe([own, seen, count, observer = std::move(observer)](const T& value) mutable {
                const std::size_t index = seen->fetch_add(1);
                if (index < count)
                    observer(value);
                if (index + 1 >= count)
                    own.dispose(); // ends the upstream subscription, even during a synchronous replay
            });
            own.addTeardown([upstream]() mutable { upstream.dispose(); });
            return own;
        });
    }
};

// The first `count` values (per subscription), then the upstream subscription ends by itself.
inline TakeOperator take(std::size_t count) { return {count}; }

// The first value only: take(1).
inline TakeOperator first() { return {1}; }

} // namespace rx
