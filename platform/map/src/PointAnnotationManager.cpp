/*
 * This class keeps a manager's point annotations in an immutable snapshot that is replaced whole
 * through store and load. Readers therefore hold a consistent list while setAnnotations swaps in a
 * new one. Each snapshot also stores unit Mercator points parallel to its annotations, and the
 * change callback runs after each replacement.
 */
#include "map/PointAnnotationManager.h"

#include "map/Mercator.h"

namespace map {

PointAnnotationManager::PointAnnotationManager(QString id, std::optional<QString> layerPosition,
                                               std::function<void()> changed)
    : m_id(std::move(id)), m_layerPosition(std::move(layerPosition)), m_changed(std::move(changed)),
      m_snapshot(std::make_shared<const Snapshot>())
{
}

std::vector<PointAnnotation> PointAnnotationManager::annotations() const
{
    return snapshot()->annotations;
}

void PointAnnotationManager::setAnnotations(std::vector<PointAnnotation> annotations)
{
    auto next = std::make_shared<Snapshot>();
    next->unitPoints.reserve(annotations.size());
    // unitPoints[i] belongs to annotations[i]. The points are computed before the vector is moved
    // in.
    for (const auto& annotation : annotations)
        next->unitPoints.push_back(mercator::toUnit(annotation.coordinate));
    next->annotations = std::move(annotations);
    m_snapshot.store(std::move(next));
    // The callback runs after the store, so it already sees the new snapshot.
    if (m_changed)
        m_changed();
}

std::shared_ptr<const PointAnnotationManager::Snapshot> PointAnnotationManager::snapshot() const
{
    return m_snapshot.load();
}

} // namespace map
