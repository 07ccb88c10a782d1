#pragma once

#include "navigation/WeakRouter.h"

namespace app {

// The routes of the launch flow: its first screen, then the switch to the main flow.
enum class LaunchRoute {
    initial,
    main,
};

// What the launch screen holds: its coordinator, weakly.
using LaunchRouter = nav::WeakRouter<LaunchRoute>;

} // namespace app
