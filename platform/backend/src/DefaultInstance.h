#pragma once

#include "backend/App.h"

#include <memory>
#include <mutex>

namespace backend::detail {

// The one client of type T for the current default app: made on first use, and made anew when
// the default app has changed since. `make` builds a client for a (possibly absent) app.
template <class T, class Make>
std::shared_ptr<T> defaultInstance(Make make)
{
    static std::mutex mutex;
    static std::weak_ptr<App> forApp;
    static std::shared_ptr<T> instance;
    std::lock_guard lock(mutex);
    const auto app = App::defaultApp();
    if (!instance || (app && forApp.lock() != app)) {
        instance = make(app);
        forApp = app;
    }
    return instance;
}

} // namespace backend::detail
