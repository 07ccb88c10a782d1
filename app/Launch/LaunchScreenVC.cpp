#include "app/Launch/LaunchScreenVC.h"

#include "kit/View.h"
#include "ui/Colors.h"

#include <QEvent>

namespace app {

LaunchScreenVC::LaunchScreenVC(std::shared_ptr<LaunchScreenViewModel> viewModel, QObject* parent)
    : kit::ViewController(parent)
    , m_viewModel(std::move(viewModel))
{
    if (auto* root = qobject_cast<kit::View*>(view()))
        root->setBackgroundColor(ui::Colors::nearBlack());
    view()->installEventFilter(this);
}

bool LaunchScreenVC::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Show)
        m_viewModel->openMainAfterDelay();
    return kit::ViewController::eventFilter(watched, event);
}

} // namespace app
