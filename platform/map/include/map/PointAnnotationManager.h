#pragma once

#include "map/PointAnnotation.h"

#include <QPointF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace map {

// A list of point annotations that a map view draws above its tiles, made by
// MapView::makePointAnnotationManager().
//
// - The list is read and replaced whole, from any thread: a reader sees the complete old or
//   the complete new list, never a mix, and the view's next frame shows the new one (the
//   view is asked to repaint on its own thread).
// - Later annotations are drawn above earlier ones; no clustering.
class PointAnnotationManager {
public:
    // An immutable list with each annotation's place on the unit Mercator square.
    struct Snapshot {
        std::vector<PointAnnotation> annotations;
        std::vector<QPointF> unitPoints;
    };

    // `changed` is called, from the replacing thread, after each replacement.
    PointAnnotationManager(QString id, std::optional<QString> layerPosition, std::function<void()> changed);

    const QString& id() const { return m_id; }
    // The style layer above which the annotations are drawn; none: above every layer.
    const std::optional<QString>& layerPosition() const { return m_layerPosition; }

    std::vector<PointAnnotation> annotations() const;
    void setAnnotations(std::vector<PointAnnotation> annotations);

    // The current list without copying it.
    std::shared_ptr<const Snapshot> snapshot() const;

private:
    const QString m_id;
    const std::optional<QString> m_layerPosition;
    const std::function<void()> m_changed;
    std::atomic<std::shared_ptr<const Snapshot>> m_snapshot;
};

} // namespace map
