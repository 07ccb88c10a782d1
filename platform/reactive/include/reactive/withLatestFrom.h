#pragma once

#include "reactive/Observable.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace rx {

template <class B>
struct WithLatestFromOperator {
    Observable<B> other;

    template <class A>
    Observable<std::pair<A, B>> operator()(const Observable<A>& source) const
    {
        using Pair = std::pair<A, B>;
        return Observable<Pair>::create([source, other = other](typename Observable<Pair>::Observer observer) {
            struct Latest {
                std::mutex mutex;
                std::optional<B> value;
            };
            auto latest = std::make_shared<Latest>();
            // The other stream first, so a value it replays is there for the source's replay.
            Subscription fromOther = other.subscribe([latest](const B& value) {
                std::lock_guard lock(latest->mutex);
                latest->value = value;
            });
            Subscription fromSource = source.subscribe([latest, observer = std::move(observer)](const A& value) {
                std::optional<B> current;
                {
                    std::lock_guard lock(latest->mutex);
                    current = latest->value;
                }
                if (current)
                    observer(Pair(value, std::move(*current)));
            });
            return Subscription([fromOther, fromSource]() mutable {
                fromSource.dispose();
                fromOther.dispose();
            });
        });
    }
};

// On each source value, the pair (value, latest value of `other`); nothing until `other` has a value.
template <class B>
WithLatestFromOperator<B> withLatestFrom(Observable<B> other)
{
    return {std::move(other)};
}

} // namespace rx
