#pragma once

#include "backend/App.h"

#include <QCoreApplication>

#include <memory>
#include <mutex>

namespace backend::detail {

// The one client of type T for the current default app: made on first use, and made anew when
// the default app has changed since. `make` builds a client for a (possibly absent) app.
//
// The client is let go when the application object ends (the clients hold network sessions,
// whose calls in flight must end while Qt's networking still runs), not at the process's exit.
// A client asked for after that is made anew and let go at exit.
template <class T, class Make>
std::shared_ptr<T> defaultInstance(Make make)
{
    struct Holder {
        std::mutex mutex;
        std::weak_ptr<App> forApp;
        std::shared_ptr<T> instance;
        bool releaseRegistered = false;
    };
    static Holder holder;
    std::lock_guard lock(holder.mutex);
    const auto app = App::defaultApp();
    if (!holder.instance || (app && holder.forApp.lock() != app)) {
        holder.instance = make(app);
        holder.forApp = app;
    }
    if (!holder.releaseRegistered && QCoreApplication::instance()) {
        holder.releaseRegistered = true;
        qAddPostRoutine([] {
            std::shared_ptr<T> released;
            {
                std::lock_guard releaseLock(holder.mutex);
                released = std::move(holder.instance);
                holder.forApp.reset();
                holder.releaseRegistered = false;
            }
        });
    }
    return holder.instance;
}

} // namespace backend::detail
