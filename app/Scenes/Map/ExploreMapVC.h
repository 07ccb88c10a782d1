#pragma once

#include "app/Scenes/Map/ExploreMapViewModel.h"

#include "base/Error.h"
#include "kit/ViewController.h"
#include "map/CameraState.h"
#include "reactive/DisposeBag.h"
#include "reactive/PublishSubject.h"
#include "reactive/Scheduler.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kit {
class BlurView;
class Button;
class ImageView;
class View;
} // namespace kit

namespace map {
class MapView;
}

namespace places {
class PlaceSearch;
}

namespace rating {
class RatingPrompt;
}

namespace ui {
class Slider;
}

namespace app {

// The map screen: a full-screen map with blurred buttons over it and the year slider at the bottom.
// It reports camera and year changes to its view model, moves the camera where the view model asks
// and shows the view model's texts as toasts. Main thread only; it owns its view model.
class ExploreMapVC final : public kit::ViewController {
    Q_OBJECT
public:
    enum class Errors {
        unknownError = 1,
    };

    // What tests replace; left empty, the real thing is used.
    struct Environment {
        // Where the bound callbacks, the throttle and the debounce run; by default the main queue.
        rx::SchedulerPtr mainScheduler;
        // The place service the search asks; by default the one of the build settings.
        std::function<std::shared_ptr<places::PlaceSearch>()> makePlaceSearch;
        // Asked to check its conditions each time the screen appears; by default the run's prompt.
        std::shared_ptr<rating::RatingPrompt> ratingPrompt;
    };

    static constexpr std::chrono::milliseconds kCameraDebounce{100};
    static constexpr std::chrono::milliseconds kYearsThrottle{500};
    // Added to the map's zoom on every request.
    static constexpr double kRequestZoomOffset = 1.5;

    explicit ExploreMapVC(std::shared_ptr<ExploreMapViewModel> viewModel, Environment environment = {},
                          QObject* parent = nullptr);
    ~ExploreMapVC() override;

    ExploreMapViewModel& viewModel() const { return *m_viewModel; }

    map::MapView* map() const { return m_map; }
    ui::Slider* sliderView() const { return m_sliderView; }
    kit::BlurView* searchView() const { return m_searchView; }
    kit::BlurView* switchToLocationView() const { return m_switchToLocationView; }
    kit::BlurView* favoritesView() const { return m_favoritesView; }
    kit::BlurView* subscribeView() const { return m_subscribeView; }
    kit::BlurView* subscribeListView() const { return m_subscribeListView; }
    kit::BlurView* zoomInView() const { return m_zoomInView; }
    kit::BlurView* zoomOutView() const { return m_zoomOutView; }
    kit::Button* searchButton() const { return m_searchButton; }
    kit::Button* switchToLocationButton() const { return m_switchToLocationButton; }
    kit::Button* favoritesButton() const { return m_favoritesButton; }
    kit::Button* subscribeButton() const { return m_subscribeButton; }
    kit::Button* subscribeListButton() const { return m_subscribeListButton; }
    kit::Button* zoomInButton() const { return m_zoomInButton; }
    kit::Button* zoomOutButton() const { return m_zoomOutButton; }

    // Actions of the buttons.
    void switchToUserLocationAction();
    void openFavoritesAction();
    void openSearchAction();
    void subscribeAction();
    void openSubscriptions(QWidget* source);
    void zoomInAction();
    void zoomOutAction();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks the rating prompt to check its conditions, over the key window's root.
    void viewDidAppear(bool animated) override;

private:
    void addSubviews();
    void configureViews();
    void bind();
    void updateSliderWidth(qreal viewWidth);
    // The coordinate bounds of the map's rectangle and its zoom plus the request offset.
    map::CoordinateBounds visibleBounds() const;
    double requestZoom() const;

    rx::DisposeBag m_bag;
    rx::DisposeBag m_cameraBag;
    std::shared_ptr<ExploreMapViewModel> m_viewModel;
    Environment m_environment;
    rx::PublishSubject<map::CameraState> m_mapResized;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    map::MapView* m_map = nullptr;
    ui::Slider* m_sliderView = nullptr;
    kit::BlurView* m_searchView = nullptr;
    kit::BlurView* m_switchToLocationView = nullptr;
    kit::BlurView* m_favoritesView = nullptr;
    kit::BlurView* m_subscribeView = nullptr;
    kit::BlurView* m_subscribeListView = nullptr;
    kit::BlurView* m_zoomInView = nullptr;
    kit::BlurView* m_zoomOutView = nullptr;
    kit::Button* m_searchButton = nullptr;
    kit::Button* m_switchToLocationButton = nullptr;
    kit::Button* m_favoritesButton = nullptr;
    kit::Button* m_subscribeButton = nullptr;
    kit::Button* m_subscribeListButton = nullptr;
    kit::Button* m_zoomInButton = nullptr;
    kit::Button* m_zoomOutButton = nullptr;
    kit::View* m_subscribePlusBackgroundView = nullptr;
    kit::ImageView* m_subscribePlusImageView = nullptr;
};

base::Error make(ExploreMapVC::Errors code);

} // namespace app
