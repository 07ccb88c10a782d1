#pragma once

#include "kit/PointerTracker.h"
#include "kit/View.h"
#include "map/CameraOptions.h"
#include "map/CameraState.h"
#include "map/CoordinateBounds.h"
#include "map/LocationOptions.h"
#include "map/LocationProvider.h"
#include "map/MapInitOptions.h"
#include "map/OrnamentOptions.h"
#include "map/PointAnnotationManager.h"
#include "map/Style.h"
#include "map/Transform.h"
#include "reactive/DisposeBag.h"
#include "reactive/PublishSubject.h"

#include <QNetworkAccessManager>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace map {

class MapRenderer;
class RasterTileSource;
class StyleFetch;
class VectorTileSource;

namespace detail {
class AnnotationPainter;
class AttributionPanel;
class OrnamentSprites;
class PanPicture;
struct PanKey;
class PostTarget;
} // namespace detail

// A map widget: the style's layers from cached tiles, point annotations above them, a
// location puck and ornaments, moved by the pointer (drag, wheel, pinch, double click,
// two-finger rotation) and by code.
//
// - The style comes from init options: the built-in style and files are read at once, an
//   http(s) style arrives later (until then, and for a style that cannot be read, the map
//   shows a plain background, its annotations and a warning in the log). Under a fetched
//   style the built-in basemap is drawn, and the style's backgrounds only where its vector
//   tiles are, so that offline and while tiles load land and sea show.
// - Vector sources load their tiles through the view's network access manager (see
//   VectorTileSource); their layers are drawn into tiles off the main thread.
// - Raster sources load their tiles through the view's network access manager, which keeps
//   a disk cache in the user's cache folder (TileDiskCache: private, and keyed without the
//   addresses' keys and tokens); every request carries the init options' User-Agent, and
//   tiles follow the pixel ratio of the screen.
// - A style whose sources carry attributions always shows its attribution button (a "©" in
//   a circle, which opens the attributions as text with their links): where the ornament
//   options hide the button or place it outside the view, it shows at its default place.
// - cameraChanges() emits the new camera after every change, made by gestures or by code.
// - A tap goes to the topmost annotation whose image covers it; an annotation that does not
//   handle it passes it to the one below, and the last to the map (taps()).
// - A widget: made, used and dropped on the main thread, except the annotation managers'
//   lists, which any thread may replace.
class MapView : public kit::View {
    Q_OBJECT
public:
    explicit MapView(const MapInitOptions& options = {}, QWidget* parent = nullptr);
    ~MapView() override;

    // Camera.
    CameraState cameraState() const;
    // A jump, no animation; absent fields stay.
    void setCamera(const CameraOptions& camera);
    const Transform& transform() const { return m_transform; }
    CoordinateBounds coordinateBounds(const QRectF& viewRect) const;
    CameraOptions camera(std::span<const LatLng> coordinates, const EdgeInsets& insets, double bearing = 0,
                         double pitch = 0) const;
    rx::Observable<CameraState> cameraChanges() const;

    // Style.
    std::shared_ptr<const Style> style() const { return m_style; }
    // Replaces the style (a loaded document); annotations stay.
    void setStyle(std::shared_ptr<const Style> style);

    // Annotations. An empty id is replaced by a fresh one; `layerPosition` names the style
    // layer above which the annotations are drawn (none, or a layer the style lacks: above all).
    std::shared_ptr<PointAnnotationManager> makePointAnnotationManager(const QString& id = {},
                                                                       const std::optional<QString>& layerPosition = {});

    // Location puck: hidden without a provider or before its first location.
    void setLocationProvider(std::shared_ptr<LocationProvider> provider);
    std::shared_ptr<LocationProvider> locationProvider() const { return m_locationProvider; }
    LocationOptions locationOptions() const { return m_locationOptions; }
    void setLocationOptions(const LocationOptions& options);
    std::optional<Location> puckLocation() const { return m_location; }

    // Ornaments.
    OrnamentOptions ornamentOptions() const { return m_ornaments; }
    void setOrnamentOptions(const OrnamentOptions& options);
    bool isShowingAttributions() const { return m_showingAttributions; }
    // The attributions of the style's sources (HTML snippets as the sources give them), each
    // once; those of TileJSON documents once they have been read.
    QStringList attributions() const;

    // Gestures.
    bool isRotationEnabled() const { return m_rotationEnabled; }
    void setRotationEnabled(bool enabled) { m_rotationEnabled = enabled; }

    // Taps that no annotation handled, as the coordinate tapped.
    rx::Observable<LatLng> taps() const;

    // Whether the last frame drew every tile from its own image.
    bool lastFrameComplete() const { return m_lastFrameComplete; }
    // Vector tiles rendered since the style was set; for tests and tools.
    qint64 renderedTileCount() const;
    QNetworkAccessManager& network() { return m_network; }

protected:
    void paintContent(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct LayerGroup;

    void loadStyle(const QString& address);
    // Shows `style`, over the built-in basemap when `underBasemap`.
    void showStyle(std::shared_ptr<const Style> style, bool underBasemap);
    void makeVectorSources();
    void rebuildLayers();
    // The ornament options as drawn: the attribution button brought back where the style's
    // attributions need it.
    OrnamentOptions shownOrnaments() const;
    // Shows, fills and places the attribution panel, or hides it.
    void syncAttributionPanel();
    // The managers drawn after each layer group, and last those above every layer.
    std::vector<std::vector<const PointAnnotationManager*>> managersByGroup() const;
    void applyCamera(const Transform& transform);
    // Drawing the layers while panning (see PanPicture): the view point of the world's corner,
    // the key of a frame that may go through a kept picture (none: drawn as it comes), the
    // layers drawn at once, and through the picture.
    QPointF worldOrigin() const;
    std::optional<detail::PanKey> panPictureKey(QPainter& painter,
                                                const std::vector<std::vector<const PointAnnotationManager*>>& managers) const;
    bool composeLayers(QPainter& painter, bool underlayHidden);
    bool composeThroughPicture(QPainter& painter, const detail::PanKey& key, bool underlayHidden);
    bool pointer(const kit::PointerEvent& event);
    void handleTap(QPointF point);
    void zoomAbout(QPointF point, double zoom);

    Transform m_transform;
    std::shared_ptr<const Style> m_style;
    // The built-in basemap drawn under a fetched style; null for others.
    std::shared_ptr<const Style> m_underlay;
    std::vector<LayerGroup> m_groups;
    QNetworkAccessManager m_network;
    std::map<QString, std::shared_ptr<VectorTileSource>> m_vectorSources;
    QByteArray m_userAgent;
    CacheLimits m_cacheLimits;
    std::unique_ptr<StyleFetch> m_styleFetch;
    std::shared_ptr<detail::PostTarget> m_repaint;
    std::function<void()> m_requestRepaint; // from any thread
    bool m_lastFrameComplete = false;
    qreal m_tileRatio = 1; // the device pixel ratio tiles are drawn for

    std::vector<std::shared_ptr<PointAnnotationManager>> m_managers;
    std::unique_ptr<detail::AnnotationPainter> m_annotationPainter;
    std::unique_ptr<detail::OrnamentSprites> m_ornamentSprites;
    std::unique_ptr<detail::PanPicture> m_panPicture;
    qint64 m_layersBuilt = 0; // layer rebuilds so far

    rx::PublishSubject<CameraState> m_cameraChanges;
    rx::PublishSubject<LatLng> m_taps;

    std::shared_ptr<LocationProvider> m_locationProvider;
    rx::DisposeBag m_locationBag;
    LocationOptions m_locationOptions;
    std::optional<Location> m_location;
    std::optional<double> m_heading;

    OrnamentOptions m_ornaments;
    bool m_showingAttributions = false;
    detail::AttributionPanel* m_attributionPanel = nullptr; // a child widget

    kit::PointerTracker m_pointer{[this](const kit::PointerEvent& event) { return pointer(event); }};
    bool m_rotationEnabled = true;
    qsizetype m_pointerCount = 0;
    QPointF m_lastPosition;
    QPointF m_lastPair[2];
};

} // namespace map
