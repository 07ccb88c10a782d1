/*
 * Drives the explore map screen: a full-size map under blurred square buttons (search, user
 * location, favourites, subscription list, subscribe with a plus badge, and zoom when not on a
 * phone) and a year-range slider. The constructor fills in missing environment defaults, then
 * builds, styles and binds the views in that order, since bind subscribes to the slider and map
 * that addSubviews makes. View-model streams move the camera and show alerts. The throttled slider
 * range and the debounced camera and resize events go back to the view model with the visible
 * bounds and a request zoom.
 */
#include "app/Scenes/Map/ExploreMapVC.h"

#include "app/AppRating.h"
#include "app/Scenes/Map/HiddenOrnaments.h"
#include "app/Scenes/Map/NorthUpCamera.h"

#include "ui/Colors.h"
#include "ui/Components/Alert.h"
#include "ui/Components/Slider.h"
#include "core/Config/BuildSettings.h"
#include "kit/Anchors.h"
#include "kit/BlurView.h"
#include "kit/Button.h"
#include "kit/DeviceProfile.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Window.h"
#include "map/MapView.h"
#include "places/AutocompleteResultsController.h"
#include "places/PlacesClient.h"
#include "rating/RatingPrompt.h"
#include "reactive/MainScheduler.h"
#include "reactive/compact.h"
#include "reactive/debounce.h"
#include "reactive/observeOn.h"
#include "reactive/throttle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QUuid>

#include <algorithm>

namespace app {

namespace {

constexpr qreal kMargin = 16;
constexpr qreal kSpacing = 8;
constexpr qreal kButtonSide = 36;
constexpr qreal kSliderHeight = 60;
constexpr qreal kSliderMaxWidth = 400;
constexpr qreal kSymbolSize = 16;
constexpr double kLocationZoom = 15;
constexpr double kPlaceZoom = 17;
constexpr double kSuccessSeconds = 3;
constexpr double kFailureSeconds = 5;
constexpr int kSearchFieldAlpha = 30;
constexpr int kSearchPlaceholderAlpha = 140;
constexpr int kSearchSelectionAlpha = 90;

// Five characters of a fresh random UUID without braces; each annotation manager gets its own.
QString freshManagerId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).left(5); }

// Used when the environment brings no factory; each call builds a new places client from the build
// settings, so each opened search gets its own.
std::shared_ptr<places::PlaceSearch> defaultPlaceSearch()
{
    places::ServiceConfiguration configuration;
    configuration.baseAddress = QUrl(core::BuildSettings::placesBaseAddress());
    configuration.apiKey = core::BuildSettings::mapsApiKey();
    return std::make_shared<places::PlacesClient>(std::move(configuration));
}

} // namespace

// Maps an error code to a domain, the code as an int and a translated message; a value outside the
// enum's cases falls through to an empty message.
base::Error make(ExploreMapVC::Errors code)
{
    switch (code) {
    case ExploreMapVC::Errors::unknownError:
        return {QStringLiteral("app.ExploreMapVC"), int(code), QCoreApplication::translate("Yestermap", "Unknown error")};
    }
    return {QStringLiteral("app.ExploreMapVC"), int(code), QString()};
}

ExploreMapVC::ExploreMapVC(std::shared_ptr<ExploreMapViewModel> viewModel, Environment environment, QObject* parent)
    : kit::ViewController(parent)
    , m_viewModel(std::move(viewModel))
    , m_environment(std::move(environment))
{
    // Defaults go in before bind, which reads the scheduler, and before any search, which calls
    // the factory.
    if (!m_environment.mainScheduler)
        m_environment.mainScheduler = rx::MainScheduler::instance();
    if (!m_environment.makePlaceSearch)
        m_environment.makePlaceSearch = defaultPlaceSearch;
    // Root resizes recompute the slider width; the map's own filter is installed in addSubviews.
    view()->installEventFilter(this);
    addSubviews();
    configureViews();
    bind();
}

ExploreMapVC::~ExploreMapVC()
{
    *m_alive = false;
    // Disposing both bags ends every subscription that bind made.
    m_cameraBag.dispose();
    m_bag.dispose();
}

void ExploreMapVC::addSubviews()
{
    QWidget* root = view();
    // Created first, so in Qt's stacking order every later sibling (blur views, slider) lies above
    // the map.
    m_map = new map::MapView(m_viewModel->mapOptions(), root);
    m_map->installEventFilter(this);
    // Makes a blur container under root with a button inside its content view, hands the button
    // back through the reference and returns the container.
    auto blur = [root](kit::Button*& button) {
        auto* blurView = new kit::BlurView(kit::BlurStyle::regular, root);
        button = new kit::Button(blurView->contentView());
        return blurView;
    };
    m_searchView = blur(m_searchButton);
    const auto settings = m_viewModel->settingsLayer();
    // The slider spans the settings' first to last year.
    m_sliderView = new ui::Slider(settings->firstYear(), settings->lastYear(), root);
    m_switchToLocationView = blur(m_switchToLocationButton);
    m_favoritesView = blur(m_favoritesButton);
    m_subscribeListView = blur(m_subscribeListButton);
    m_subscribeView = blur(m_subscribeButton);
    m_subscribePlusBackgroundView = new kit::View(m_subscribeView->contentView());
    m_subscribePlusImageView = new kit::ImageView(m_subscribePlusBackgroundView);
    const bool zoomButtonsShown = kit::DeviceProfile::current().idiom != kit::Idiom::phone;
    m_zoomInView = blur(m_zoomInButton);
    m_zoomOutView = blur(m_zoomOutButton);
    // The zoom buttons are configured everywhere but shown only off the phone.
    m_zoomInView->setVisible(zoomButtonsShown);
    m_zoomOutView->setVisible(zoomButtonsShown);

    kit::place(m_map).edges(root);
    // Search sits top-right below the safe area; the slider sits bottom-right, and the location,
    // favourites and list buttons line up leftward from it.
    kit::place(m_searchView).top(kit::safeTopOf(root), kSpacing).trailing(kit::trailingOf(root), -kMargin)
        .size({kButtonSide, kButtonSide});
    kit::place(m_sliderView).trailing(kit::trailingOf(root), -kMargin).bottom(kit::safeBottomOf(root), -kMargin)
        .height(kSliderHeight).maxWidth(kSliderMaxWidth);
    // Sets the first width; later root resizes reach updateSliderWidth through eventFilter.
    updateSliderWidth(root->width());
    kit::place(m_switchToLocationView).bottom(kit::safeBottomOf(root), -kMargin).size({kButtonSide, kButtonSide})
        .trailing(kit::leadingOf(m_sliderView), -kSpacing);
    kit::place(m_favoritesView).bottom(kit::safeBottomOf(root), -kMargin).size({kButtonSide, kButtonSide})
        .trailing(kit::leadingOf(m_switchToLocationView), -kSpacing);
    // The list button's leading pin has low priority, so it gives way when the slider and the
    // buttons push the row further right.
    kit::place(m_subscribeListView).bottom(kit::safeBottomOf(root), -kMargin).size({kButtonSide, kButtonSide})
        .trailing(kit::leadingOf(m_favoritesView), -kSpacing)
        .leading(kit::leadingOf(root), kMargin, kit::Priority::low);
    // Subscribe stacks above favourites; zoom in stacks above subscribe, and zoom out above zoom
    // in.
    kit::place(m_subscribeView).trailing(kit::trailingOf(root), -kMargin)
        .bottom(kit::topOf(m_favoritesView), -kSpacing).size({kButtonSide, kButtonSide});
    if (zoomButtonsShown) {
        kit::place(m_zoomInView).trailing(kit::trailingOf(root), -kMargin)
            .bottom(kit::topOf(m_subscribeView), -kSpacing).size({kButtonSide, kButtonSide});
        kit::place(m_zoomOutView).trailing(kit::trailingOf(root), -kMargin)
            .bottom(kit::topOf(m_zoomInView), -kSpacing).size({kButtonSide, kButtonSide});
    }
    // Each button fills its blur container, hidden zoom buttons included.
    for (kit::Button* button : {m_searchButton, m_switchToLocationButton, m_favoritesButton, m_subscribeListButton,
                                m_subscribeButton, m_zoomInButton, m_zoomOutButton})
        kit::place(button).edges(button->parentWidget());
    // Keeps the plus badge above the bell button that shares the subscribe content view.
    m_subscribePlusBackgroundView->raise();
    kit::place(m_subscribePlusImageView).edges(m_subscribePlusBackgroundView);
}

void ExploreMapVC::configureViews()
{
    m_map->setLocationProvider(m_viewModel->mapLocationProvider());
    map::LocationOptions locationOptions;
    locationOptions.puckType = map::PuckType::twoD;
    locationOptions.puckBearingEnabled = false;
    m_map->setLocationOptions(locationOptions);

    // Photos and clusters get separate point managers, each under its own id.
    m_viewModel->setPhotosAnnotationManager(m_map->makePointAnnotationManager(freshManagerId()));
    m_viewModel->setClustersAnnotationManager(m_map->makePointAnnotationManager(freshManagerId()));

    m_map->setOrnamentOptions(hiddenOrnaments(m_map->ornamentOptions()));
    m_map->setRotationEnabled(false);

    for (kit::BlurView* blurView : {m_switchToLocationView, m_favoritesView, m_searchView, m_subscribeView,
                                    m_subscribeListView, m_zoomInView, m_zoomOutView}) {
        blurView->setClipsToBounds(true);
        blurView->setCornerRadius(8);
    }
    m_subscribePlusBackgroundView->setClipsToBounds(true);
    m_subscribePlusBackgroundView->setCornerRadius(6);
    m_subscribePlusBackgroundView->setBackgroundColor(QColor());

    struct ButtonStyle {
        kit::Button* button;
        const char* symbol;
        void (ExploreMapVC::*action)();
    };
    // The list button is left out of this table because its action needs the button itself, which
    // is passed as the route's source below.
    const ButtonStyle buttons[] = {
        {m_searchButton, "magnifyingglass", &ExploreMapVC::openSearchAction},
        {m_switchToLocationButton, "location.fill", &ExploreMapVC::switchToUserLocationAction},
        {m_favoritesButton, "star.fill", &ExploreMapVC::openFavoritesAction},
        {m_subscribeButton, "bell.fill", &ExploreMapVC::subscribeAction},
        {m_zoomInButton, "plus", &ExploreMapVC::zoomInAction},
        {m_zoomOutButton, "minus", &ExploreMapVC::zoomOutAction},
    };
    for (const ButtonStyle& style : buttons) {
        style.button->setImage(kit::Image::systemSymbol(QString::fromLatin1(style.symbol), kSymbolSize));
        style.button->setTintColor(Qt::white);
        // A tap-up inside calls the member function through its pointer on this screen.
        connect(style.button, &kit::Button::touchUpInside, this, style.action);
    }
    m_subscribeListButton->setImage(kit::Image::systemSymbol(QStringLiteral("bell.fill"), kSymbolSize));
    m_subscribeListButton->setTintColor(Qt::white);
    connect(m_subscribeListButton, &kit::Button::touchUpInside, this,
            [this] { openSubscriptions(m_subscribeListButton); });

    const auto plus = kit::Image::systemSymbol(QStringLiteral("plus"), 10, kit::SymbolWeight::bold);
    m_subscribePlusImageView->setImage(plus);
    m_subscribePlusImageView->setTintColor(Qt::white);
    // The badge takes the plus image's size, or an empty size when the image cannot be made.
    const QSizeF badgeSize = plus ? plus->size() : QSizeF();
    // Four points in from the subscribe button's top-right corner.
    kit::place(m_subscribePlusBackgroundView)
        .trailing(kit::trailingOf(m_subscribeView->contentView()), -4)
        .top(kit::topOf(m_subscribeView->contentView()), 4)
        .size(badgeSize);
}

void ExploreMapVC::bind()
{
    const rx::SchedulerPtr main = m_environment.mainScheduler;
    const std::weak_ptr<bool> alive = m_alive;
    // Callbacks run on the main thread only, where the screen is destroyed too, so a live flag
    // read there tells whether `this` still exists.
    auto guarded = [this, alive](auto body) {
        // Wraps a body that takes the screen and a value into a plain value callback; lock()
        // succeeds only while the flag object owned by m_alive still exists.
        return [this, alive, body](const auto& value) {
            if (alive.lock())
                body(this, value);
        };
    };

    (m_viewModel->currentLocation().asObservable() | rx::compact() | rx::observeOn(main))
        .subscribe(guarded([](ExploreMapVC* self, const location::Location& location) {
            // Each location the view model reports recentres a north-up camera at zoom 15.
            self->m_map->setCamera(northUpCamera({location.latitude, location.longitude}, kLocationZoom));
        }))
        .disposed(m_bag);

    (m_viewModel->error().asObservable() | rx::observeOn(main))
        .subscribe(guarded([](ExploreMapVC*, const QString& text) {
            // Failures show at the top for five seconds, with no host view passed.
            ui::Alert::showFailure(text, ui::Alert::Position::top(), nullptr, std::nullopt, kFailureSeconds);
        }))
        .disposed(m_bag);

    (m_viewModel->message().asObservable() | rx::observeOn(main))
        .subscribe(guarded([](ExploreMapVC* self, const QString& text) {
            // Messages need the loaded view as host, so any that arrive before it loads are
            // dropped; each shows for three seconds.
            if (self->isViewLoaded())
                ui::Alert::showSuccess(text, ui::Alert::Position::top(), self->view(), std::nullopt, kSuccessSeconds);
        }))
        .disposed(m_bag);

    (m_sliderView->range() | rx::throttleLatest(kYearsThrottle, main))
        .subscribe(guarded([](ExploreMapVC* self, const ui::ClosedRange& range) {
            // Slider ranges pass through throttleLatest on the main scheduler before each one
            // reaches the view model with the current bounds and request zoom.
            self->m_viewModel->yearsChanged(int(range.lowerBound), int(range.upperBound), self->visibleBounds(),
                                            self->requestZoom());
        }))
        .disposed(m_bag);

    (m_viewModel->placeBounds().asObservable() | rx::observeOn(main))
        .subscribe(guarded([](ExploreMapVC* self, const map::CoordinateBounds& bounds) {
            // The camera is fitted to the place's south-west and north-east corners with zero
            // insets.
            const map::LatLng corners[] = {bounds.southwest, bounds.northeast};
            self->m_map->setCamera(self->m_map->camera(corners, map::EdgeInsets{}, 0, 0));
        }))
        .disposed(m_bag);

    (m_viewModel->placeLocation().asObservable() | rx::observeOn(main))
        .subscribe(guarded([](ExploreMapVC* self, const map::LatLng& coordinate) {
            // Only the centre and zoom are set: a single place is shown at zoom 17.
            map::CameraOptions camera;
            camera.center = coordinate;
            camera.zoom = kPlaceZoom;
            self->m_map->setCamera(camera);
        }))
        .disposed(m_bag);

    // A resize changes the visible area as a camera change does, so it is reported the same way.
    const auto cameraEvents = rx::Observable<map::CameraState>::create(
        [changes = m_map->cameraChanges(), resizes = m_mapResized](const auto& observer) {
            // Merges camera changes and the resize subject into one stream; disposing it disposes
            // both inner subscriptions.
            rx::Subscription fromCamera = changes.subscribe(observer);
            rx::Subscription fromResize = resizes.asObservable().subscribe(observer);
            return rx::Subscription([fromCamera, fromResize]() mutable {
                fromCamera.dispose();
                fromResize.dispose();
            });
        });
    (cameraEvents | rx::debounce(kCameraDebounce, main))
        .subscribe(guarded([](ExploreMapVC* self, const map::CameraState& state) {
            // Debounced, so only the state after a pause reaches here; a map with no size yet has
            // no area to report.
            if (self->m_map->rect().isEmpty())
                return;
            // Uses the debounced state's zoom plus kRequestZoomOffset, as requestZoom does with
            // the live zoom.
            self->m_viewModel->visibleAreaChanged(self->visibleBounds(), state.zoom + kRequestZoomOffset);
        }))
        .disposed(m_cameraBag);
}

bool ExploreMapVC::eventFilter(QObject* watched, QEvent* event)
{
    // Only a resize that leaves the map a non-empty size is reported, carrying the camera state at
    // that moment.
    if (watched == m_map && event->type() == QEvent::Resize && !m_map->rect().isEmpty())
        m_mapResized.onNext(m_map->cameraState());
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        updateSliderWidth(view()->width());
    // The base class's answer is returned, and this filter itself consumes none of these resizes.
    return kit::ViewController::eventFilter(watched, event);
}

void ExploreMapVC::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    // A prompt from the environment takes precedence over the app-wide one; it is offered over the
    // key window's root controller only when the prompt, the window and the root controller all
    // exist.
    const auto prompt = m_environment.ratingPrompt ? m_environment.ratingPrompt : AppRating::prompt();
    kit::Window* window = kit::Window::keyWindow();
    if (prompt && window && window->rootViewController())
        prompt->checkAndShowPrompt(window->rootViewController());
}

void ExploreMapVC::updateSliderWidth(qreal viewWidth)
{
    // The bottom row (list, favourites and location buttons, then the slider) would reach 16
    // points from the leading edge; the slider takes what remains, up to its maximum, and when
    // that is reached the row starts further right.
    const qreal row = 3 * (kButtonSide + kSpacing);
    // The row is 3 × (36 + 8) = 132. A view 375 wide gives 375 − 32 − 132 = 211; a width of 1024
    // gives 860, capped at 400; any width under 164 gives 0.
    const qreal width = std::clamp(viewWidth - 2 * kMargin - row, 0.0, kSliderMaxWidth);
    kit::place(m_sliderView).width(width);
}

// The map's whole widget rectangle, converted to coordinate bounds.
map::CoordinateBounds ExploreMapVC::visibleBounds() const { return m_map->coordinateBounds(QRectF(m_map->rect())); }

// The current zoom shifted by kRequestZoomOffset; used for year changes and subscriptions.
double ExploreMapVC::requestZoom() const { return m_map->cameraState().zoom + kRequestZoomOffset; }

void ExploreMapVC::switchToUserLocationAction() { m_viewModel->moveToCurrentLocation(); }

void ExploreMapVC::openFavoritesAction() { m_viewModel->router().trigger(route::Favorites{}, true); }

void ExploreMapVC::openSubscriptions(QWidget* source)
{
    // The source button travels as a QPointer, so the route holds it weakly.
    m_viewModel->router().trigger(route::Subscriptions{QPointer<QWidget>(source)}, true);
}

void ExploreMapVC::openSearchAction()
{
    // A new results controller for each search, with a place search from the factory; the view
    // model is its delegate, held weakly.
    auto* results = new places::AutocompleteResultsController(m_environment.makePlaceSearch());
    results->setTableCellBackgroundColor(Qt::transparent);
    results->setPrimaryTextColor(Qt::white);
    results->setSecondaryTextColor(Qt::white);
    results->setPrimaryTextHighlightColor(ui::Colors::yellow());
    results->setTableCellSeparatorColor(Qt::white);
    results->setDelegate(std::weak_ptr<places::AutocompleteResultsDelegate>(m_viewModel));

    QColor backdrop = ui::Colors::nearBlack();
    backdrop.setAlphaF(0.7f);
    // The dimmed backdrop applies only when the results view is a kit::View.
    if (auto* resultsView = qobject_cast<kit::View*>(results->view()))
        resultsView->setBackgroundColor(backdrop);
    // A minimal bar: no background of its own, a faint field over the dimmed map, white text,
    // cursor, selection and Cancel.
    QLineEdit* field = results->searchField();
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 255, kSearchFieldAlpha));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, kSearchPlaceholderAlpha));
    palette.setColor(QPalette::Highlight, QColor(255, 255, 255, kSearchSelectionAlpha));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    field->setPalette(palette);
    results->cancelButton()->setTintColor(Qt::white);
    results->setModalPresentationStyle(kit::ModalPresentationStyle::fullScreen);
    present(results, true);
}

void ExploreMapVC::subscribeAction()
{
    std::optional<ui::ClosedRange> range;
    // The current range is read by subscribing and disposing at once; it is set only if range()
    // emits during subscribe.
    rx::Subscription read = m_sliderView->range().subscribe([&range](const ui::ClosedRange& value) { range = value; });
    read.dispose();
    if (!range) {
        // When no range was read, the unknown-error text goes out through the view model's error
        // stream, which bind turns into a failure alert.
        m_viewModel->error().onNext(make(Errors::unknownError).localizedDescription());
        return;
    }
    // Subscribes to the visible area for the slider's years at the request zoom.
    m_viewModel->subscribeToArea(int(range->lowerBound), int(range->upperBound), visibleBounds(), requestZoom());
}

void ExploreMapVC::zoomInAction()
{
    map::CameraOptions camera;
    // One zoom level in from the current state; no bound is applied here.
    camera.zoom = m_map->cameraState().zoom + 1;
    m_map->setCamera(camera);
}

void ExploreMapVC::zoomOutAction()
{
    map::CameraOptions camera;
    // One level out; as with zoom in, only the zoom is set.
    camera.zoom = m_map->cameraState().zoom - 1;
    m_map->setCamera(camera);
}

} // namespace app
