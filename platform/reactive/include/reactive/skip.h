#pragma once

#include "reactive/Observable.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace rx {

struct SkipOperator {
    std::size_t count;

    template <class T>
    Observable<T> operator()(const Observable<T>& source) const
    {
        return Observable<T>::create([source, count = count](typename Observable<T>::Observer observer) {
            auto seen = std::make_shared<std::atomic<std::size_t>>(0);
            return source.subscribe([seen, count, observer = std::move(observer)](const T& value) {
                if (seen->fetch_add(1) >= count)
                    observer(value);
            });
        });
    }
};

// Every value but the first `count` (counted per subscription; a replayed value counts).
inline SkipOperator skip(std::size_t count) { return {count}; }

} // namespace rx
