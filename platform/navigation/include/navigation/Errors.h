#pragma once

#include "base/Error.h"

#include <QString>

namespace nav {

inline const QString kErrorDomain = QStringLiteral("nav");

enum class Errors {
    // A route was triggered through a router whose coordinator no longer exists.
    coordinatorGone = 1,
};

base::Error make(Errors code);

} // namespace nav
