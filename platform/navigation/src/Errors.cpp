/*
 * Builds a base::Error in the navigation domain for a code; only coordinatorGone gets a translated
 * message, any other code an empty one.
 */
#include "navigation/Errors.h"

#include <QCoreApplication>

namespace nav {

base::Error make(Errors code)
{
    switch (code) {
    case Errors::coordinatorGone:
        return {kErrorDomain, int(code), QCoreApplication::translate("nav", "The screen that handled this action is gone.")};
    }
    return {kErrorDomain, int(code), QString()};
}

} // namespace nav
