#include "PanPicture.h"

#include <cmath>

namespace map::detail {

namespace {

constexpr double kEpsilon = 1e-6;

bool whole(double value)
{
    return std::abs(value - std::round(value)) < kEpsilon;
}

// Tile edges at whole points from the origin are rounded to whole view points; an origin half
// way between two points could round either way after a move.
bool roundsClearly(double value)
{
    return std::abs(std::abs(value - std::floor(value)) - 0.5) > kEpsilon;
}

} // namespace

bool PanPicture::eligible(const Key& key, QPointF origin)
{
    return whole(key.zoom) && roundsClearly(origin.x()) && roundsClearly(origin.y()) && !key.size.isEmpty()
        && whole(key.size.width() * key.ratio) && whole(key.size.height() * key.ratio);
}

std::optional<QPoint> PanPicture::shift(const Key& key, QPointF origin) const
{
    if (!m_key || !(*m_key == key) || !eligible(key, origin))
        return std::nullopt;
    const QPointF delta = origin - m_origin;
    if (!whole(delta.x()) || !whole(delta.y()))
        return std::nullopt;
    const QPoint points(int(std::lround(delta.x())), int(std::lround(delta.y())));
    // Whole device pixels, and a picture still covering most of the view.
    if (!whole(points.x() * key.ratio) || !whole(points.y() * key.ratio) || std::abs(points.x()) * 4 > key.size.width()
        || std::abs(points.y()) * 4 > key.size.height())
        return std::nullopt;
    return points;
}

void PanPicture::keep(const Key& key, QPointF origin, QImage picture)
{
    m_key = key;
    m_origin = origin;
    m_picture = std::move(picture);
}

void PanPicture::endFrame(const std::optional<Key>& key)
{
    m_lastFrame = key;
    if (m_key && !(key && *key == *m_key)) {
        m_key.reset();
        m_picture = QImage();
    }
}

} // namespace map::detail
