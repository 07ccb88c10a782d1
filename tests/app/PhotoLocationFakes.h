#pragma once

#include "app/PhotoLocationDelegate.h"
#include "app/Scenes/Map/MapAnnotationLayer.h"

#include <QColor>

#include <functional>
#include <vector>

namespace apptest {

// Answers with plain discs, red for the coloured marker and grey for the inactive one, and
// remembers which operation was asked for which photo.
class RecordingMarkers final : public app::MapAnnotationLayer {
public:
    enum class Kind { coloured, inactive, cluster };
    struct Call {
        Kind kind;
        qint64 photoId;
        friend bool operator==(const Call&, const Call&) = default;
    };

    static const QColor& colouredFill();
    static const QColor& inactiveFill();

    QString markerKey(const core::Photo& photo) const override;
    kit::Image photoMarkerImage(const core::Photo& photo) override;
    kit::Image inactivePhotoMarkerImage(const core::Photo& photo) override;
    QString clusterMarkerKey(const core::Cluster& cluster) const override;
    kit::Image clusterMarkerImage(const core::Cluster& cluster) override;

    std::vector<Call> calls;
};

// Remembers the photos picked on the sheet; `onPick` runs inside each call.
class RecordingDelegate final : public app::PhotoLocationDelegate {
public:
    void didSelectPhoto(const core::Photo& photo) override;

    std::vector<qint64> picked;
    std::function<void()> onPick;
};

} // namespace apptest
