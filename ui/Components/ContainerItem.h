#pragma once

#include <type_traits>

namespace ui {

// What a table row hosts: the type of controller to make and the view model to make it with.
// Plain data; the one who fills the table makes the controller.
template <class Controller, class ViewModel>
struct ContainerItem {
    using ViewControllerType = Controller;

    std::type_identity<Controller> viewControllerType;
    ViewModel viewModel;
};

} // namespace ui
