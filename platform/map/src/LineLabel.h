#pragma once

#include <QPointF>
#include <QPolygonF>

#include <span>
#include <vector>

namespace map {

// A polyline measured along its length, for text that follows it.
class LinePath {
public:
    explicit LinePath(const QPolygonF& line);

    qreal length() const { return m_total; }
    // The point at `distance` from the start (clamped to the line) and the direction, in
    // degrees clockwise from the x axis, of the segment it lies on.
    QPointF pointAt(qreal distance, qreal* angle = nullptr) const;

private:
    const QPolygonF& m_line;
    std::vector<qreal> m_lengths;
    qreal m_total = 0;
};

// Where the middles of the copies of a text `width` long go along a line `length` long: one
// every `spacing`, the run of them centred on the line (one in the middle when the line is
// shorter than the spacing or `centreOnly`); none when the text is longer than the line.
std::vector<qreal> labelMiddles(qreal length, qreal width, qreal spacing, bool centreOnly);

// One glyph set on a line: the centre of its box and its rotation in degrees.
struct GlyphPose {
    QPointF centre;
    qreal angle = 0;
};

// Sets glyphs along `path` for a text whose middle lies at `middle`: each glyph's centre at
// its offset from the text's middle (in reading order, `offsets`), turned to the segment under
// it, kept upright: where the line runs right to left the text runs from its end. False, and
// `poses` left short, where the text would leave the line or two neighbouring glyphs would
// turn by more than `maxBend` degrees.
bool poseGlyphs(const LinePath& path, qreal middle, qreal halfWidth, std::span<const qreal> offsets,
                qreal maxBend, std::vector<GlyphPose>& poses);

} // namespace map
