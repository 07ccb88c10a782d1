/*
 * Builds the filter operator used with operator|. Each subscription copies the predicate and
 * forwards a source value only when the predicate returns true.
 */
#pragma once

#include "reactive/Observable.h"

#include <functional>
#include <type_traits>

namespace rx {

template <class P>
struct FilterOperator {
    P predicate;

    template <class T>
    Observable<T> operator()(const Observable<T>& source) const
    {
        return Observable<T>::create([source, predicate = predicate](typename Observable<T>::Observer observer) {
            return source.subscribe([predicate, observer = std::move(observer)](const T& value) {
                // std::invoke lets the predicate be a pointer to member as well as an ordinary
                // callable.
                if (std::invoke(predicate, value))
                    observer(value);
            });
        });
    }
};

// Only the values for which `predicate(value)` is true.
template <class P>
FilterOperator<std::decay_t<P>> filter(P&& predicate)
{
    return {std::forward<P>(predicate)};
}

} // namespace rx
