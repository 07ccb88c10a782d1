#pragma once

#include "app/Launch/LaunchScreenViewModel.h"

#include "kit/ViewController.h"

#include <memory>

namespace app {

// The launch screen: the near-black background alone. Each time it appears it asks its view
// model to switch to the main flow.
class LaunchScreenVC final : public kit::ViewController {
    Q_OBJECT
public:
    explicit LaunchScreenVC(std::shared_ptr<LaunchScreenViewModel> viewModel, QObject* parent = nullptr);

protected:
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<LaunchScreenViewModel> m_viewModel;
};

} // namespace app
