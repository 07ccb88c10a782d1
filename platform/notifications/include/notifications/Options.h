#pragma once

#include <QFlags>

namespace notifications {

// What the user allows notifications to do.
enum class AuthorizationOption { Alert = 0x1, Badge = 0x2, Sound = 0x4 };
Q_DECLARE_FLAGS(AuthorizationOptions, AuthorizationOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(AuthorizationOptions)

// How a notification that arrives while the program runs is shown.
enum class PresentationOption { Banner = 0x1, Sound = 0x2, Badge = 0x4, List = 0x8 };
Q_DECLARE_FLAGS(PresentationOptions, PresentationOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(PresentationOptions)

} // namespace notifications
