/*
 * Configures the services once, when the view model is built, and switches the launch flow to the
 * main route one second after each request.
 */
#include "app/Launch/LaunchScreenViewModelImpl.h"

#include "app/ServicesConfiguration.h"

#include "dispatch/MainQueue.h"

namespace app {

LaunchScreenViewModelImpl::LaunchScreenViewModelImpl(LaunchRouter router)
    : m_router(std::move(router))
{
    configureServices();
}

void LaunchScreenViewModelImpl::openMainAfterDelay()
{
    std::weak_ptr<LaunchScreenViewModelImpl> weak = weak_from_this();
    // The view model is held weakly, so one destroyed before the second passes triggers nothing.
    dispatch::MainQueue::asyncAfter(kMainDelay, [weak] {
        if (auto self = weak.lock())
            self->m_router.trigger(LaunchRoute::main, false);
    });
}

} // namespace app
