/*
 * Builds the map operator used with operator|. Each subscription calls the copied transform on
 * every source value and forwards the result, one output per input.
 */
#pragma once

#include "reactive/Observable.h"

#include <functional>
#include <type_traits>

namespace rx {

template <class F>
struct MapOperator {
    F transform;

    template <class T>
    auto operator()(const Observable<T>& source) const
    {
        using U = std::decay_t<std::invoke_result_t<const F&, const T&>>;
        // The output type is the decayed result; for example, a transform returning const QString&
        // gives an Observable<QString>.
        return Observable<U>::create([source, transform = transform](typename Observable<U>::Observer observer) {
            return source.subscribe([transform, observer = std::move(observer)](const T& value) {
                observer(std::invoke(transform, value));
            });
        });
    }
};

// Each value turned into `transform(value)`.
template <class F>
MapOperator<std::decay_t<F>> map(F&& transform)
{
    return {std::forward<F>(transform)};
}

} // namespace rx
