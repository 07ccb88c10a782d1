#pragma once

#include <QString>

#include <optional>

namespace core {

// The archive's reply envelope: "result" on success, "message" on failure.
template <class T>
struct Response {
    std::optional<T> result;
    std::optional<QString> errorMessage;
};

} // namespace core
