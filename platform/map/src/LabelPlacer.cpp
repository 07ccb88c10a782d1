/*
 * Places labels on one tile in call order, keeping whatever fits first. Each call shapes the text
 * and finds where it would sit, then keeps it only if its box (for a point label) or every glyph
 * box (for a line label) lies inside the tile and, unless overlap is allowed, misses the collision
 * grid. A kept label goes into the grid (unless it ignores placement), into the box list tagged
 * with the call number, and into the drawn list that paint reads. The call counter advances on
 * every place call, placed or not.
 */
#include "LabelPlacerState.h"

#include <cmath>

namespace map {

using labels::Drawn;
using labels::Look;
using labels::Shaped;

namespace {

// Neighbouring glyphs of a line label turn by at most this much (degrees).
constexpr qreal maxBend = 45;
// The collision grid's cells, in tile pixels: about a short label's size.
constexpr qreal cellSize = 64;

// Gives the offset from the anchor point to the box's top left. For example, Right with a 40×12
// box gives (-40, -6), so the box ends at the anchor and is centred on it vertically. Any other
// value falls back to centred.
QPointF topLeftFrom(TextAnchor anchor, const QSizeF& size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    switch (anchor) {
    case TextAnchor::Center: return {-w / 2, -h / 2};
    case TextAnchor::Left: return {0, -h / 2};
    case TextAnchor::Right: return {-w, -h / 2};
    case TextAnchor::Top: return {-w / 2, 0};
    case TextAnchor::Bottom: return {-w / 2, -h};
    case TextAnchor::TopLeft: return {0, 0};
    case TextAnchor::TopRight: return {-w, 0};
    case TextAnchor::BottomLeft: return {0, -h};
    case TextAnchor::BottomRight: return {-w, -h};
    }
    return {-w / 2, -h / 2};
}

Look lookOf(const Label& label)
{
    return {label.color, label.haloColor, label.haloWidth, label.opacity};
}

} // namespace

LabelPlacer::LabelPlacer(const QRectF& tile) : m_state(std::make_unique<State>(tile, cellSize)) {}
LabelPlacer::~LabelPlacer() = default;
LabelPlacer::LabelPlacer(LabelPlacer&&) noexcept = default;
LabelPlacer& LabelPlacer::operator=(LabelPlacer&&) noexcept = default;

bool LabelPlacer::State::placePoint(const Label& label)
{
    auto shaped = std::make_shared<Shaped>();
    shaped->text = LabelText::shape(label, true);
    const QPointF origin = label.point + label.offset + topLeftFrom(label.anchor, shaped->text.size);
    const QRectF box(origin, shaped->text.size);
    // A text that shapes to no runs is refused like one that does not fit.
    if (shaped->text.runs.empty() || !fits(box, label))
        return false;
    if (!label.ignorePlacement)
        grid.insert(box);
    // The box is tagged with `calls`, the index of this place() call, so it can be traced to its
    // label. Point boxes have angle 0.
    boxes.push_back({calls, box, box.center(), 0});
    drawn.push_back({std::move(shaped), lookOf(label), origin, {}});
    return true;
}

bool LabelPlacer::State::placeLine(const Label& label)
{
    if (label.line.size() < 2)
        return false;
    auto shaped = std::make_shared<Shaped>();
    shaped->text = LabelText::shape(label, false);
    const LabelText& text = shaped->text;
    const LinePath path(label.line);
    const std::vector<qreal> middles =
        labelMiddles(path.length(), text.size.width(), label.spacing, label.placement == SymbolPlacement::LineCenter);
    if (middles.empty() || text.runs.empty())
        return false;
    shaped->glyphs = glyphsInOrder(text);
    const qreal half = text.size.width() / 2;
    shaped->offsets.reserve(shaped->glyphs.size());
    for (const LineGlyph& glyph : shaped->glyphs)
        shaped->offsets.push_back(glyph.x + glyph.advance / 2 - half);
    // The text's box is centred on the line, moved across it by the offset's y.
    const qreal height = text.ascent + text.descent;
    shaped->shift = label.offset.y();
    // With ascent 10 and descent 4, the box runs from -7 to 7 and the baseline sits at 3, so the
    // box's middle lies on the line before the shift.
    shaped->baseline = (text.ascent - text.descent) / 2 + shaped->shift;

    bool any = false;
    // Each candidate copy is posed and tested on its own. A copy that fails does not stop the
    // others, and every copy that fits is kept, all sharing one Shaped.
    for (const qreal middle : middles) {
        if (!poseGlyphs(path, middle + label.offset.x(), half, shaped->offsets, maxBend, poses))
            continue;
        glyphBoxes.clear();
        bool free = true;
        // This stops at the first glyph box that does not fit. Nothing is inserted until every
        // glyph fits, so a rejected copy leaves the grid and box list untouched.
        for (std::size_t i = 0; i < poses.size() && free; ++i) {
            const qreal advance = shaped->glyphs[i].advance;
            const QRectF local(-advance / 2, -height / 2 + shaped->shift, advance, height);
            glyphBoxes.push_back(labels::poseTransform(poses[i]).mapRect(local));
            free = fits(glyphBoxes.back(), label);
        }
        if (!free)
            continue;
        for (std::size_t i = 0; i < poses.size(); ++i) {
            if (!label.ignorePlacement)
                grid.insert(glyphBoxes[i]);
            boxes.push_back({calls, glyphBoxes[i], poses[i].centre, poses[i].angle});
        }
        drawn.push_back({shaped, lookOf(label), {}, poses});
        any = true;
    }
    return any;
}

bool LabelPlacer::place(const Label& label)
{
    // Text that is empty or only whitespace is refused without shaping.
    const bool placed = !label.text.trimmed().isEmpty()
        && (label.placement == SymbolPlacement::Point ? m_state->placePoint(label) : m_state->placeLine(label));
    // The counter advances even on failure, so `calls` always equals the index of the next place()
    // call.
    ++m_state->calls;
    return placed;
}

int LabelPlacer::placedCount() const { return int(m_state->drawn.size()); }

const std::vector<LabelPlacer::PlacedBox>& LabelPlacer::placedBoxes() const { return m_state->boxes; }

} // namespace map
