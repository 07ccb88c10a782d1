/*
 * Keeps the process's single default app behind one mutex. configure() installs it only while none
 * exists, and defaultAppExists() and defaultApp() read it under the same lock, so callers on any
 * thread see either no app or the first one configured.
 */
#include "backend/App.h"

#include "backend/Errors.h"

#include <QCoreApplication>

#include <mutex>

namespace backend {

namespace {

std::mutex defaultAppMutex;
std::shared_ptr<App> defaultAppInstance;

} // namespace

App::App(Options options)
    : m_options(std::move(options))
{
}

bool App::defaultAppExists()
{
    std::lock_guard lock(defaultAppMutex);
    return defaultAppInstance != nullptr;
}

base::Result<void> App::configure(Options options)
{
    std::lock_guard lock(defaultAppMutex);
    // A second configure() fails with AlreadyExists and leaves the first app in place.
    if (defaultAppInstance)
        return base::failure(makeError(kAppErrorDomain, ErrorCode::AlreadyExists,
                                       QCoreApplication::translate("backend", "The backend app is configured already")));
    defaultAppInstance = std::make_shared<App>(std::move(options));
    return {};
}

std::shared_ptr<App> App::defaultApp()
{
    std::lock_guard lock(defaultAppMutex);
    return defaultAppInstance;
}

} // namespace backend
