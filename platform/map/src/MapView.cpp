/*
 * Shows a map style in a widget. The style is read locally or fetched over the network, with a
 * fallback shown meanwhile; its layers are split into groups drawn in order by a MapRenderer (a
 * run of vector layers) or a RasterTileSource (one raster layer). Point annotations are painted
 * after the group that holds their layer position, or above all groups. Tile sources, annotation
 * managers and the location provider reach the view through a PostTarget that runs work on the
 * widget's thread. While an unrotated view of vector groups pans, one composed picture of the
 * layers is shifted instead of drawing every tile again.
 */
#include "map/MapView.h"

#include "AnnotationPainter.h"
#include "AttributionPanel.h"
#include "Ornaments.h"
#include "PaintedRatio.h"
#include "PanPicture.h"
#include "PostTarget.h"
#include "map/MapRenderer.h"
#include "map/RasterTileSource.h"
#include "map/StyleFetch.h"
#include "map/StyleLoader.h"
#include "map/TileDiskCache.h"
#include "map/VectorTileSource.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <set>

namespace map {

namespace {

// Size of the disk cache for network responses: 200 MiB.
constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
// Under layers that leave places uncovered.
constexpr QColor kEmptyColor(0xe8, 0xe6, 0xe1);

// The compiled-in basemap's data is in the public domain: its credit is a courtesy that the
// map may leave hidden.
bool isBuiltinData(const StyleSource& source)
{
    return source.type == StyleSource::Type::GeoJson && source.dataAddress.startsWith(QLatin1String("builtin:"));
}

// Asks `view` for a repaint from any thread, once until it happens; safe after the view is
// gone (its target is then detached).
std::function<void()> repainter(QWidget* view, std::shared_ptr<detail::PostTarget> target)
{
    // The flag is set by the first call and cleared on the widget's side just before update, so a
    // burst of calls in between posts only once.
    auto pending = std::make_shared<std::atomic_bool>(false);
    return [view, target = std::move(target), pending] {
        if (!pending->exchange(true)) {
            target->post([view, pending] {
                pending->store(false);
                view->update();
            });
        }
    };
}

} // namespace

// A run of style layers drawn one way: vector layers through a tile renderer, or one
// raster layer from its source.
struct MapView::LayerGroup {
    // Ids of the style layers in the group, used to place annotation managers; empty for the
    // built-in underlay.
    QStringList layerIds;
    std::unique_ptr<MapRenderer> vector;
    std::unique_ptr<RasterTileSource> raster;
    // A copy of the raster layer, giving its zoom range and opacity when painting.
    StyleLayer rasterLayer;
};

MapView::MapView(const MapInitOptions& options, QWidget* parent)
    : kit::View(parent), m_repaint(std::make_shared<detail::PostTarget>(this)),
      m_requestRepaint(repainter(this, m_repaint)),
      m_annotationPainter(std::make_unique<detail::AnnotationPainter>(options.cacheLimits.markerImageBytes)),
      m_ornamentSprites(std::make_unique<detail::OrnamentSprites>()),
      m_panPicture(std::make_unique<detail::PanPicture>()),
      m_attributionPanel(new detail::AttributionPanel(this))
{
    m_userAgent = options.userAgent;
    m_cacheLimits = options.cacheLimits;
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The first guess at the tile ratio; paintContent rebuilds the layers when the painted ratio
    // differs.
    m_tileRatio = devicePixelRatioF();
    setFocusPolicy(Qt::WheelFocus);
    m_transform.setCamera(options.camera);

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a writable cache location, no disk cache is installed.
    if (!folder.isEmpty()) {
        m_network.setCache(new TileDiskCache(QDir(folder).filePath(QStringLiteral("map-tiles")), kDiskCacheBytes, &m_network));
    }
    // Called last, because showing a style builds sources and renderers from the network and cache
    // limits set above.
    loadStyle(options.styleAddress);
}

MapView::~MapView()
{
    // Detached first, so that repaints or location updates posted later no longer reach this view.
    m_repaint->detach();
    m_locationBag.dispose();
    m_styleFetch.reset();
    m_groups.clear();
    m_vectorSources.clear();
}

void MapView::loadStyle(const QString& address)
{
    const auto failed = [address](const base::Error& error) { reportStyleNotLoaded(address, error); };
    if (isLocalStyleAddress(address)) {
        auto style = map::loadStyle(address);
        // A readable local style is shown at once; a failure is reported and the fallback shown.
        if (style)
            return setStyle(std::make_shared<const Style>(std::move(*style)));
        failed(style.error());
    } else {
        const QUrl url(address);
        // The fallback is shown while the fetch runs; its callback shows the fetched style when it
        // arrives.
        m_styleFetch = std::make_unique<StyleFetch>(
            m_network, url,
            [this, failed](base::Result<Style> style) {
                if (style)
                    showStyle(std::make_shared<const Style>(std::move(*style)), true);
                else
                    failed(style.error());
            },
            StyleFetch::Options{.userAgent = m_userAgent});
    }
    setStyle(std::make_shared<const Style>(Style::fallback()));
}

void MapView::setStyle(std::shared_ptr<const Style> style)
{
    showStyle(std::move(style), false);
}

void MapView::showStyle(std::shared_ptr<const Style> style, bool underBasemap)
{
    m_style = std::move(style);
    // Only a fetched style gets the basemap under it; if the basemap cannot be read, there is
    // none.
    m_underlay.reset();
    if (underBasemap) {
        if (auto basemap = map::loadStyle(kBuiltinStyleAddress))
            m_underlay = std::make_shared<const Style>(std::move(*basemap));
    }
    // Any open attribution panel closes when the style changes.
    m_showingAttributions = false;
    // Sources come before layers, because rebuildLayers hands m_vectorSources to each vector
    // group.
    makeVectorSources();
    rebuildLayers();
    syncAttributionPanel();
    update();
}

void MapView::makeVectorSources()
{
    m_vectorSources.clear();
    for (const auto& [id, source] : m_style->sources) {
        if (source.type != StyleSource::Type::Vector)
            continue;
        auto tiles = std::make_shared<VectorTileSource>(m_network, source,
                                                        VectorTileSource::Options{.userAgent = m_userAgent,
                                                                                  .cacheBytes = m_cacheLimits.vectorTileBytes});
        tiles->setTileReadyHandler(m_requestRepaint);
        m_vectorSources[id] = std::move(tiles);
    }
}

void MapView::rebuildLayers()
{
    // Counts rebuilds; it is part of the pan key, so a picture drawn by older groups is not
    // reused.
    ++m_layersBuilt;
    m_groups.clear();
    std::set<QString> splits;
    // A manager's layer position ends a vector group after that layer, so its markers can be
    // painted between groups.
    for (const auto& manager : m_managers) {
        if (manager->layerPosition())
            splits.insert(*manager->layerPosition());
    }
    const qreal ratio = m_tileRatio;
    const auto tileReady = m_requestRepaint;
    // The underlay is always group 0, drawn first and given no vector sources.
    if (m_underlay) {
        LayerGroup group;
        group.vector = std::make_unique<MapRenderer>(m_underlay, MapRenderer::Options{.devicePixelRatio = ratio});
        group.vector->setTileReadyHandler(tileReady);
        m_groups.push_back(std::move(group));
    }
    const bool underlaid = m_underlay != nullptr;
    // A copy keeps the style's other fields; its layer list is refilled for each vector group.
    Style vectorLayers = *m_style;
    vectorLayers.layers.clear();
    QStringList vectorIds;
    const auto flush = [&] {
        if (vectorLayers.layers.empty())
            return;
        LayerGroup group;
        // std::exchange hands the ids over and empties vectorIds for the next run.
        group.layerIds = std::exchange(vectorIds, {});
        group.vector = std::make_unique<MapRenderer>(
            std::make_shared<const Style>(vectorLayers),
            MapRenderer::Options{.devicePixelRatio = ratio,
                                 .cacheBytes = m_cacheLimits.tileBytes,
                                 .backgroundsNeedData = underlaid});
        group.vector->setVectorSources(m_vectorSources);
        group.vector->setTileReadyHandler(tileReady);
        vectorLayers.layers.clear();
        m_groups.push_back(std::move(group));
    };
    for (const auto& layer : m_style->layers) {
        if (layer.type == StyleLayer::Type::Raster) {
            // A raster layer ends the current vector run so drawing order holds: background,
            // roads, satellite, labels become [background, roads], [satellite], [labels].
            flush();
            const auto source = m_style->sources.find(layer.source);
            // A raster layer whose source is missing or not a raster source is left out.
            if (source == m_style->sources.end() || source->second.type != StyleSource::Type::Raster)
                continue;
            LayerGroup group;
            group.layerIds = {layer.id};
            group.raster = std::make_unique<RasterTileSource>(
                m_network, source->second,
                RasterTileSource::Options{.userAgent = m_userAgent,
                                          .devicePixelRatio = ratio,
                                          .cacheBytes = m_cacheLimits.tileBytes});
            group.raster->setTileReadyHandler(tileReady);
            group.rasterLayer = layer;
            m_groups.push_back(std::move(group));
            continue;
        }
        vectorLayers.layers.push_back(layer);
        vectorIds.push_back(layer.id);
        if (splits.contains(layer.id))
            flush();
    }
    // Closes the last run of vector layers.
    flush();
}

CameraState MapView::cameraState() const
{
    return m_transform.cameraState();
}

void MapView::setCamera(const CameraOptions& camera)
{
    Transform next = m_transform;
    next.setCamera(camera);
    applyCamera(next);
}

void MapView::applyCamera(const Transform& transform)
{
    // An unchanged camera neither repaints nor notifies observers.
    if (transform.cameraState() == m_transform.cameraState())
        return;
    m_transform = transform;
    update();
    m_cameraChanges.onNext(m_transform.cameraState());
}

CoordinateBounds MapView::coordinateBounds(const QRectF& viewRect) const
{
    return m_transform.coordinateBounds(viewRect);
}

CameraOptions MapView::camera(std::span<const LatLng> coordinates, const EdgeInsets& insets, double bearing,
                              double pitch) const
{
    return m_transform.camera(coordinates, insets, bearing, pitch);
}

rx::Observable<CameraState> MapView::cameraChanges() const
{
    return m_cameraChanges.asObservable();
}

rx::Observable<LatLng> MapView::taps() const
{
    return m_taps.asObservable();
}

std::shared_ptr<PointAnnotationManager> MapView::makePointAnnotationManager(const QString& id,
                                                                            const std::optional<QString>& layerPosition)
{
    // An empty id is given a random UUID.
    const QString name = id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id;
    auto manager = std::make_shared<PointAnnotationManager>(name, layerPosition, m_requestRepaint);
    m_managers.push_back(manager);
    // Only a manager with a layer position changes how layers are grouped.
    if (layerPosition)
        rebuildLayers();
    return manager;
}

qint64 MapView::renderedTileCount() const
{
    // Only vector groups are counted; raster tiles are not included.
    qint64 count = 0;
    for (const auto& group : m_groups) {
        if (group.vector)
            count += group.vector->renderedTileCount();
    }
    return count;
}

std::vector<std::vector<const PointAnnotationManager*>> MapView::managersByGroup() const
{
    // The extra last slot holds managers painted above all groups: those with no position, or
    // whose position names no grouped layer.
    std::vector<std::vector<const PointAnnotationManager*>> byGroup(m_groups.size() + 1);
    for (const auto& manager : m_managers) {
        std::size_t slot = m_groups.size();
        if (const auto& position = manager->layerPosition()) {
            for (std::size_t i = 0; i < m_groups.size(); ++i) {
                if (m_groups[i].layerIds.contains(*position))
                    slot = i;
            }
        }
        byGroup[slot].push_back(manager.get());
    }
    return byGroup;
}

void MapView::setLocationProvider(std::shared_ptr<LocationProvider> provider)
{
    // Earlier subscriptions are disposed before the provider is replaced, and the old fix and
    // heading are cleared.
    m_locationBag.dispose();
    m_locationProvider = std::move(provider);
    m_location.reset();
    m_heading.reset();
    update();
    if (!m_locationProvider)
        return;
    // Updates can arrive on other threads; they are posted to the widget's thread, and once the
    // target is gone the weak pointer no longer locks.
    const std::weak_ptr<detail::PostTarget> weakRepaint = m_repaint;
    m_locationBag.add(m_locationProvider->locations().subscribe([this, weakRepaint](const std::optional<Location>& location) {
        if (auto repaint = weakRepaint.lock())
            repaint->post([this, location] {
                m_location = location;
                update();
            });
    }));
    m_locationBag.add(m_locationProvider->headings().subscribe([this, weakRepaint](double heading) {
        if (auto repaint = weakRepaint.lock())
            repaint->post([this, heading] {
                m_heading = heading;
                // A heading change repaints only when the puck shows a bearing.
                if (m_locationOptions.puckBearingEnabled)
                    update();
            });
    }));
}

void MapView::setLocationOptions(const LocationOptions& options)
{
    m_locationOptions = options;
    update();
}

void MapView::setOrnamentOptions(const OrnamentOptions& options)
{
    m_ornaments = options;
    // The panel closes when its button is no longer shown.
    if (!shownOrnaments().attributionButton.visible)
        m_showingAttributions = false;
    syncAttributionPanel();
    update();
}

QStringList MapView::attributions() const
{
    // Keyed by source id so that later loops replace earlier entries: the raster group's and
    // vector tile source's own attribution win over the style's.
    std::map<QString, QString> bySource;
    for (const auto& [id, source] : m_style->sources)
        bySource[id] = source.attribution;
    for (const auto& group : m_groups) {
        if (group.raster)
            bySource[group.rasterLayer.source] = group.raster->source().attribution;
    }
    for (const auto& [id, source] : m_vectorSources)
        bySource[id] = source->source().attribution;
    QStringList result;
    for (const auto& [id, attribution] : bySource) {
        // Empty credits are skipped, and a credit shared by several sources is listed once.
        if (!attribution.isEmpty() && !result.contains(attribution))
            result.append(attribution);
    }
    return result;
}

OrnamentOptions MapView::shownOrnaments() const
{
    OrnamentOptions shown = m_ornaments;
    const QRectF button = detail::attributionButtonRect(m_transform.size(), shown);
    // A visible button that fits inside the view is kept as the caller set it.
    if (shown.attributionButton.visible && QRectF(QPointF(0, 0), m_transform.size()).contains(button))
        return shown;
    bool required = false;
    // Credit is needed for any source with an attribution, except the built-in GeoJSON data.
    for (const auto& [id, source] : m_style->sources)
        required = required || (!source.attribution.isEmpty() && !isBuiltinData(source));
    for (const auto& group : m_groups)
        required = required || (group.raster && !group.raster->source().attribution.isEmpty());
    for (const auto& [id, source] : m_vectorSources)
        required = required || !source->source().attribution.isEmpty();
    if (required)
        shown.attributionButton = Ornament();
    return shown;
}

void MapView::syncAttributionPanel()
{
    if (!m_showingAttributions) {
        m_attributionPanel->hide();
        return;
    }
    m_attributionPanel->setAttributions(attributions());
    // The panel is placed against the button's rectangle within the view.
    m_attributionPanel->place(detail::attributionButtonRect(m_transform.size(), shownOrnaments()), m_transform.size());
    m_attributionPanel->show();
    m_attributionPanel->raise();
}

void MapView::resizeEvent(QResizeEvent* event)
{
    kit::View::resizeEvent(event);
    m_transform.setSize(size());
    syncAttributionPanel();
}

void MapView::paintContent(QPainter& painter)
{
    // A hidden widget hears of its size only when it is shown or rendered.
    m_transform.setSize(size());
    // Tiles follow the device painted on (a screen of another density, a picture).
    if (const qreal ratio = detail::paintedRatio(painter); ratio != m_tileRatio) {
        // Renderers draw for a fixed ratio, so a change of ratio rebuilds every group.
        m_tileRatio = ratio;
        rebuildLayers();
    }
    bool complete = true;
    const auto managers = managersByGroup();
    // Tiles and markers are blitted: no antialiasing (which would send every image through
    // the slow transformed path).
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The built-in basemap under a fetched style is left out where the style's tiles hide it.
    const bool underlayHidden = m_underlay && m_groups.size() > 1 && m_groups[1].vector
                             && m_groups[1].vector->coversView(m_transform);
    const auto panKey = panPictureKey(painter, managers);
    if (panKey) {
        // Markers may be painted in the top slot only, because panPictureKey refuses any markers
        // between groups.
        complete = composeThroughPicture(painter, *panKey, underlayHidden);
    } else {
        const double zoom = m_transform.zoom();
        // The empty colour goes under a style that does not start with a background layer.
        if (m_style->layers.empty() || m_style->layers.front().type != StyleLayer::Type::Background)
            painter.fillRect(rect(), kEmptyColor);
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            const auto& group = m_groups[i];
            if (group.vector) {
                // With no underlay, underlayHidden is false, so every vector group is composed.
                if (i != 0 || !underlayHidden)
                    complete = group.vector->compose(painter, m_transform) && complete;
            } else if (group.rasterLayer.showsAt(zoom)) {
                // Raster groups are drawn only within their layer's zoom range, at the layer's
                // opacity for this zoom.
                complete = group.raster->compose(painter, m_transform, group.rasterLayer.paint.rasterOpacity.at(zoom))
                        && complete;
            }
            // Markers placed at a layer are painted right after the group that holds it.
            for (const auto* manager : managers[i])
                m_annotationPainter->paint(painter, m_transform, manager->snapshot());
        }
    }
    for (const auto* manager : managers.back())
        m_annotationPainter->paint(painter, m_transform, manager->snapshot());
    painter.restore();
    m_panPicture->endFrame(panKey);
    m_annotationPainter->endFrame();
    // True only when every group that was drawn had all of its tiles.
    m_lastFrameComplete = complete;

    if (m_location) {
        std::optional<double> heading;
        if (m_locationOptions.puckBearingEnabled && m_heading)
            heading = *m_heading - m_transform.bearing();
        detail::paintPuck(painter, m_transform, *m_location, heading);
    }
    const OrnamentOptions ornaments = shownOrnaments();
    detail::paintOrnaments(painter, m_transform, ornaments, *m_ornamentSprites);
    // A TileJSON document read since the panel opened brings its attribution.
    if (m_showingAttributions && m_attributionPanel->attributions() != attributions())
        QMetaObject::invokeMethod(this, &MapView::syncAttributionPanel, Qt::QueuedConnection);
}

QPointF MapView::worldOrigin() const
{
    // As the tiles place themselves: the centre's world point at the view's centre point.
    return m_transform.centerPoint() - m_transform.project(m_transform.center());
}

std::optional<detail::PanKey> MapView::panPictureKey(
    QPainter& painter, const std::vector<std::vector<const PointAnnotationManager*>>& managers) const
{
    // The picture is used only for an unrotated view, an identity transform, full opacity, plain
    // source-over drawing and at least one group.
    if (m_transform.bearing() != 0 || !painter.worldTransform().isIdentity() || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || m_groups.empty())
        return std::nullopt;
    // Vector layers only (their tiles are drawn for the painted ratio), with no markers between them.
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        // Raster groups or markers between groups rule it out; the top slot is painted after the
        // picture and does not.
        if (!m_groups[i].vector || !managers[i].empty())
            return std::nullopt;
    }
    const detail::PanKey key{.size = m_transform.size(),
                                      .zoom = m_transform.zoom(),
                                      .ratio = m_tileRatio,
                                      .layers = m_layersBuilt,
                                      .tiles = renderedTileCount()};
    if (!detail::PanPicture::eligible(key, worldOrigin()))
        return std::nullopt;
    return key;
}

bool MapView::composeLayers(QPainter& painter, bool underlayHidden)
{
    // Every group is a vector group here, since panPictureKey admits no other kind.
    if (m_style->layers.empty() || m_style->layers.front().type != StyleLayer::Type::Background)
        painter.fillRect(rect(), kEmptyColor);
    bool complete = true;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (i != 0 || !underlayHidden)
            complete = m_groups[i].vector->compose(painter, m_transform) && complete;
    }
    return complete;
}

bool MapView::composeThroughPicture(QPainter& painter, const detail::PanKey& key, bool underlayHidden)
{
    const QPointF origin = worldOrigin();
    // A kept picture matching the key is drawn moved by the shift.
    if (const auto shift = m_panPicture->shift(key, origin)) {
        painter.drawImage(QPointF(*shift), m_panPicture->picture());
        // The tiles are still composed (asking for what the view needs), drawn only where the
        // moved picture leaves the view uncovered.
        painter.save();
        // The clip leaves only the strip the moved picture does not cover.
        painter.setClipRegion(QRegion(rect()) - QRegion(QRect(*shift, size())), Qt::IntersectClip);
        const bool complete = composeLayers(painter, underlayHidden);
        painter.restore();
        return complete;
    }
    // When PanPicture wants no capture, the layers are drawn straight onto the view.
    if (!m_panPicture->wanted(key))
        return composeLayers(painter, underlayHidden);
    // The picture has the view's size in device pixels at the key's ratio, so it lines up pixel
    // for pixel.
    QImage picture((key.size * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(key.ratio);
    picture.fill(Qt::transparent);
    QPainter picturePainter(&picture);
    const bool complete = composeLayers(picturePainter, underlayHidden);
    picturePainter.end();
    painter.drawImage(QPointF(0, 0), picture);
    // Every pixel either opaque or untouched, so that the picture over the view is the layers
    // over it: the first layer drawn is an opaque fill or covers the view with opaque tiles.
    const bool opaque = (!m_style->layers.empty() && m_style->layers.front().type != StyleLayer::Type::Background)
                     || m_style->layers.empty() || underlayHidden || m_groups.front().vector->coversView(m_transform);
    // Only a picture with all its tiles and no see-through pixels is kept for later frames.
    if (complete && opaque)
        m_panPicture->keep(key, origin, std::move(picture));
    return complete;
}

} // namespace map
