#pragma once

#include "app/Scenes/PhotoLocation/PhotoLocationViewModel.h"

#include "kit/ViewController.h"
#include "reactive/DisposeBag.h"

#include <memory>

namespace kit {
class View;
}

namespace map {
class MapView;
}

namespace app {

// The photo-location sheet: a small map centred on the photo at zoom 15 with the markers of the
// gallery's photos, shown as a 400-point bottom sheet with rounded top corners and a grabber.
// It asks for that presentation itself (custom style, its own transitioning delegate). Main
// thread only; it owns its view model.
class PhotoLocationVC final : public kit::ViewController, public kit::TransitioningDelegate {
    Q_OBJECT
public:
    static constexpr double kSheetHeight = 400;
    static constexpr double kZoom = 15;

    explicit PhotoLocationVC(std::shared_ptr<PhotoLocationViewModel> viewModel, QObject* parent = nullptr);
    ~PhotoLocationVC() override;

    PhotoLocationViewModel& viewModel() const { return *m_viewModel; }
    // The map, made on first use.
    map::MapView* map();
    // The grabber at the top of the sheet.
    kit::View* thumb() const { return m_thumb; }

    // The sheet's presentation while it is shown (the controller's own), and the one it asks for.
    using kit::ViewController::presentationController;
    kit::PresentationController* presentationController(kit::ViewController* presented, kit::ViewController* presenting,
                                                        kit::ViewController* source) override;

private:
    void addSubviews();
    void configureViews();
    void bind();

    map::MapView* m_map = nullptr;
    kit::View* m_thumb = nullptr;
    rx::DisposeBag m_bag;
    std::shared_ptr<PhotoLocationViewModel> m_viewModel;
};

} // namespace app
