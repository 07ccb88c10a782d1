#pragma once

#include "app/Launch/LaunchScreenViewModel.h"
#include "app/LaunchRoute.h"

#include <chrono>
#include <memory>

namespace app {

// Runs the one-time configuration of the services when made, and leads to the main flow.
class LaunchScreenViewModelImpl final : public LaunchScreenViewModel,
                                        public std::enable_shared_from_this<LaunchScreenViewModelImpl> {
public:
    static constexpr std::chrono::milliseconds kMainDelay{1000};

    explicit LaunchScreenViewModelImpl(LaunchRouter router);

    void openMainAfterDelay() override;
    rx::PublishSubject<QString> error() const override { return m_error; }

private:
    LaunchRouter m_router;
    rx::PublishSubject<QString> m_error;
};

} // namespace app
