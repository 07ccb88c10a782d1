/*
 * Builds the photo-location sheet: the constructor runs addSubviews, configureViews and bind in
 * that order, and map() makes the map on its first call so all three use one instance. The view
 * model receives an annotation manager from the map for its markers and drives the camera through
 * its location stream.
 */
#include "app/Scenes/PhotoLocation/PhotoLocationVC.h"

#include "app/Scenes/Map/HiddenOrnaments.h"
#include "app/Scenes/Map/NorthUpCamera.h"

#include "kit/Anchors.h"
#include "kit/View.h"
#include "map/MapView.h"
#include "ui/Colors.h"
#include "ui/Components/CustomSizePresentationController.h"

#include <QPointer>
#include <QUuid>

namespace app {

namespace {

constexpr qreal kCornerRadius = 35;
constexpr qreal kThumbTop = 14;
constexpr QSizeF kThumbSize{48, 4};
constexpr qreal kThumbCornerRadius = 2;

// Five characters of a new UUID's text, used as a short id for the annotation manager.
QString freshManagerId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).left(5); }

} // namespace

PhotoLocationVC::PhotoLocationVC(std::shared_ptr<PhotoLocationViewModel> viewModel, QObject* parent)
    : kit::ViewController(parent)
    , m_thumb(new kit::View)
    , m_viewModel(std::move(viewModel))
{
    addSubviews();
    configureViews();
    bind();
}

// Ends the location subscription before the members are destroyed.
PhotoLocationVC::~PhotoLocationVC() { m_bag.dispose(); }

map::MapView* PhotoLocationVC::map()
{
    if (!m_map)
        m_map = new map::MapView(m_viewModel->mapOptions(), view());
    return m_map;
}

kit::PresentationController* PhotoLocationVC::presentationController(kit::ViewController* presented,
                                                                     kit::ViewController* presenting,
                                                                     kit::ViewController*)
{
    return new ui::CustomSizePresentationController(presented, presenting, kSheetHeight);
}

void PhotoLocationVC::addSubviews()
{
    QWidget* root = view();
    // The map is made and parented before the grabber, so the grabber, added to the root later,
    // stacks above it.
    kit::place(map()).edges(root);
    m_thumb->setParent(root);
    kit::place(m_thumb).top(kit::topOf(root), kThumbTop).centerX(kit::centerXOf(root)).size(kThumbSize);
}

void PhotoLocationVC::configureViews()
{
    setModalPresentationStyle(kit::ModalPresentationStyle::custom);
    setTransitioningDelegate(this);

    if (auto* root = qobject_cast<kit::View*>(view())) {
        root->setClipsToBounds(true);
        root->setCornerRadius(kCornerRadius);
        // Only the top corners are rounded; the bottom edge stays square.
        root->setMaskedCorners(kit::Corner::topLeft | kit::Corner::topRight);
        root->setBackgroundColor(ui::Colors::nearBlack());
    }
    m_thumb->setClipsToBounds(true);
    m_thumb->setCornerRadius(kThumbCornerRadius);
    m_thumb->setBackgroundColor(ui::Colors::lightGray());

    map()->setOrnamentOptions(hiddenOrnaments(map()->ornamentOptions()));
    // Rotation stays off so the north-up camera set in bind is kept.
    map()->setRotationEnabled(false);

    // The view model keeps this manager and fills it with the markers straight away.
    m_viewModel->loadMarkers(map()->makePointAnnotationManager(freshManagerId()));
}

void PhotoLocationVC::bind()
{
    // The location replays its one value at once, so the camera is set here, during binding.
    const QPointer<PhotoLocationVC> self(this);
    m_viewModel->location()
        .asObservable()
        .subscribe([self](const location::Location& location) {
            // The guard keeps a value that arrives after the controller is gone from touching it.
            if (!self)
                return;
            self->map()->setCamera(northUpCamera({location.latitude, location.longitude}, kZoom));
        })
        .disposed(m_bag);
}

} // namespace app
