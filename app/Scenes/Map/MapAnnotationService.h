#pragma once

#include "app/Scenes/Map/MapAnnotationLayer.h"

#include "core/SettingsProviderLayer.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <unordered_map>

namespace app {

// Draws the marker images into transparent bitmaps at a fixed device pixel ratio and keeps every
// coloured photo marker and every cluster marker under its key for the service's lifetime (no
// bound, no eviction; a photo key always holds "_", a cluster key never does).
// - Drawing touches nothing that belongs to the main thread (QImage and QPainter only), so the
//   owner may call it from its own serial queue. There is no lock: one caller at a time.
// - The year gradient runs from the settings' first to last year.
class MapAnnotationService final : public MapAnnotationLayer {
public:
    // `scale` is the screen's device pixel ratio (pixels per point), read by the maker on the
    // main thread; anything not positive and finite counts as 1.
    MapAnnotationService(std::shared_ptr<core::SettingsProviderLayer> settingsLayer, qreal scale);

    QString markerKey(const core::Photo& photo) const override;
    kit::Image photoMarkerImage(const core::Photo& photo) override;
    kit::Image inactivePhotoMarkerImage(const core::Photo& photo) override;
    QString clusterMarkerKey(const core::Cluster& cluster) const override;
    kit::Image clusterMarkerImage(const core::Cluster& cluster) override;

private:
    kit::Image drawPhotoMarker(core::ShotDirection direction, const QColor& fill) const;
    kit::Image drawClusterMarker(qint64 count, const QString& text) const;
    kit::Image cached(const QString& key, const auto& draw);

    std::shared_ptr<core::SettingsProviderLayer> m_settingsLayer;
    qreal m_scale = 1.0;
    std::optional<kit::Image> m_arrow; // none when the asset is missing: the disc alone is the marker
    std::unordered_map<QString, kit::Image> m_cache;
};

} // namespace app
