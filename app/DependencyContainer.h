#pragma once

#include "di/Container.h"

#include <concepts>

namespace app {

// A container type: a type without instances whose static container() is the container it
// stands for. The app's three container types all stand for the one app-wide container.
template <class T>
concept DependencyContainer = requires {
    { T::container() } -> std::same_as<di::Container&>;
};

} // namespace app
