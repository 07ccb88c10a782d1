#pragma once

#include "base/Error.h"

#include <expected>
#include <functional>

namespace base {

// Success with a value, or an error.
template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> failure(Error error) { return std::unexpected<Error>(std::move(error)); }

template <class T>
using Completion = std::function<void(Result<T>)>;

} // namespace base
