#include "map/LabelPlacer.h"

#include <QFontMetricsF>
#include <QPainterPath>

namespace map {

// A first placer: point labels only, boxes checked against each other and the tile.
struct LabelPlacer::State {
    QRectF tile;
    struct Placed {
        QPainterPath path;
        QColor color;
        QColor haloColor;
        qreal haloWidth = 0;
        qreal opacity = 1;
    };
    std::vector<Placed> placed;
    std::vector<QRectF> boxes;
};

LabelPlacer::LabelPlacer(const QRectF& tile) : m_state(std::make_unique<State>()) { m_state->tile = tile; }
LabelPlacer::~LabelPlacer() = default;
LabelPlacer::LabelPlacer(LabelPlacer&&) noexcept = default;
LabelPlacer& LabelPlacer::operator=(LabelPlacer&&) noexcept = default;

bool LabelPlacer::place(const Label& label)
{
    if (label.text.isEmpty() || label.placement != SymbolPlacement::Point) return false;
    QPainterPath path;
    path.addText(QPointF(0, 0), label.font, label.text);
    QRectF box = path.boundingRect();
    const QPointF at = label.point + label.offset - box.center();
    path.translate(at);
    box.translate(at);
    if (!m_state->tile.contains(box)) return false;
    if (!label.allowOverlap) {
        for (const QRectF& other : m_state->boxes) {
            if (other.intersects(box)) return false;
        }
    }
    if (!label.ignorePlacement) m_state->boxes.push_back(box);
    m_state->placed.push_back({path, label.color, label.haloColor, label.haloWidth, label.opacity});
    return true;
}

int LabelPlacer::placedCount() const { return int(m_state->placed.size()); }

void LabelPlacer::paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const State::Placed& p : m_state->placed) {
        if (p.haloWidth <= 0 || p.haloColor.alpha() == 0) continue;
        painter.setOpacity(p.opacity);
        painter.strokePath(p.path, QPen(p.haloColor, p.haloWidth * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    for (const State::Placed& p : m_state->placed) {
        painter.setOpacity(p.opacity);
        painter.fillPath(p.path, p.color);
    }
    painter.restore();
}

} // namespace map
