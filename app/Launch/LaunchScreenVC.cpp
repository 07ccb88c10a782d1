/*
 * Paints the launch screen's root view near-black and, each time the screen appears, asks its view
 * model to open the main flow after its delay.
 */
#include "app/Launch/LaunchScreenVC.h"

#include "kit/View.h"
#include "ui/Colors.h"

namespace app {

LaunchScreenVC::LaunchScreenVC(std::shared_ptr<LaunchScreenViewModel> viewModel, QObject* parent)
    : kit::ViewController(parent)
    , m_viewModel(std::move(viewModel))
{
    // The colour is skipped when the root view is not a kit::View.
    if (auto* root = qobject_cast<kit::View*>(view()))
        root->setBackgroundColor(ui::Colors::nearBlack());
}

void LaunchScreenVC::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    m_viewModel->openMainAfterDelay();
}

} // namespace app
