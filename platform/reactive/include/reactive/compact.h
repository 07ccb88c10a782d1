/*
 * Unwraps a stream of optionals: each subscription subscribes to the source and forwards only
 * present values, so an empty optional emits nothing.
 */
#pragma once

#include "reactive/Observable.h"

#include <optional>

namespace rx {

struct CompactOperator {
    template <class T>
    Observable<T> operator()(const Observable<std::optional<T>>& source) const
    {
        return Observable<T>::create([source](typename Observable<T>::Observer observer) {
            // The source subscription is returned as the caller's handle, and disposing it stops
            // the forwarding.
            return source.subscribe([observer = std::move(observer)](const std::optional<T>& value) {
                if (value)
                    observer(*value);
            });
        });
    }
};

// Observable<std::optional<T>> to Observable<T>: present values unwrapped, absent ones dropped.
inline CompactOperator compact() { return {}; }

} // namespace rx
