/*
 * Builds the fixtures the marker and map tests share: a marker service at a chosen scale, bare
 * photos and clusters with only the fields these tests set, pixel reads from a marker image, and a
 * search for a photo marker that no other marker overlaps. isolatedAnnotation does the geometry.
 * tappablePhotoMarker gathers the screen's photo and cluster annotations, drops photos too near
 * the top or bottom, and hands both lists to it.
 */
#include "MarkerTestSupport.h"

#include "UiTestSupport.h"

#include "core/SettingsProviderService.h"
#include "app/Scenes/Map/ExploreMapVC.h"
#include "map/MapView.h"

#include <cmath>

namespace apptest {

std::unique_ptr<app::MapAnnotationService> makeService(qreal scale)
{
    return std::make_unique<app::MapAnnotationService>(std::make_shared<core::SettingsProviderService>(), scale);
}

core::Photo photo(int yearFrom, int yearTo, core::ShotDirection direction)
{
    core::Photo p;
    p.id = 1;
    p.direction = direction;
    p.yearFrom = yearFrom;
    p.yearTo = yearTo;
    return p;
}

core::Cluster cluster(qint64 count)
{
    core::Cluster c;
    c.count = count;
    return c;
}

// The point is scaled and floored, so at scale 2 the point (3.7, 1.2) reads pixel (7, 2); a point
// off the bitmap gives an invalid QColor instead of a read out of range.
QColor pixelAt(const kit::Image& image, QPointF point)
{
    const QImage& bitmap = image.bitmap();
    const int x = int(std::floor(point.x() * image.scale()));
    const int y = int(std::floor(point.y() * image.scale()));
    if (!bitmap.valid(x, y))
        return {};
    return bitmap.pixelColor(x, y);
}

bool isWhite(const QColor& color)
{
    // Accepts colours within uitest::near's tolerance of 20 from white.
    return uitest::near(color, Qt::white, 20);
}

const map::PointAnnotation* isolatedAnnotation(const std::vector<map::PointAnnotation>& candidates,
                                               const std::vector<map::PointAnnotation>& all, const map::MapView& map)
{
    // Shrinks the view by 30 points at each side, 60 at the top and 120 at the bottom.
    const QRectF inner = QRectF(map.rect()).adjusted(30, 60, -30, -120);
    for (const auto& candidate : candidates) {
        const QPointF at = map.transform().viewPoint(candidate.coordinate);
        if (!inner.contains(at))
            continue;
        const QSizeF size = candidate.image.size();
        bool alone = true;
        for (const auto& other : all) {
            // The candidate is also in `all` and is skipped by id; any other annotation sharing
            // that id is skipped too.
            if (other.id == candidate.id)
                continue;
            // Two markers overlap when their centres are closer than half their summed sizes on
            // both axes; a 20-point and a 30-point image overlap when both offsets are under 25.
            const QPointF delta = map.transform().viewPoint(other.coordinate) - at;
            const QSizeF reach = (size + other.image.size()) / 2;
            if (std::abs(delta.x()) < reach.width() && std::abs(delta.y()) < reach.height()) {
                alone = false;
                break;
            }
        }
        if (alone)
            return &candidate;
    }
    return nullptr;
}

std::optional<map::PointAnnotation> tappablePhotoMarker(const app::ExploreMapVC& screen)
{
    const map::MapView& view = *screen.map();
    std::vector<map::PointAnnotation> candidates = screen.viewModel().photosAnnotationManager()->annotations();
    std::vector<map::PointAnnotation> all = candidates;
    const auto clusters = screen.viewModel().clustersAnnotationManager()->annotations();
    all.insert(all.end(), clusters.begin(), clusters.end());
    // Keeps photos at least 120 points below the top and 160 above the bottom, tighter than
    // isolatedAnnotation's 60 and 120.
    std::erase_if(candidates, [&](const map::PointAnnotation& annotation) {
        const qreal y = view.transform().viewPoint(annotation.coordinate).y();
        return y < 120 || y > view.height() - 160;
    });
    const map::PointAnnotation* marker = isolatedAnnotation(candidates, all, view);
    // Copies the marker out, since the pointer dies with `candidates` on return.
    return marker ? std::optional<map::PointAnnotation>(*marker) : std::nullopt;
}

} // namespace apptest
