#pragma once

#include "map/Label.h"

#include <QGlyphRun>
#include <QSizeF>

#include <vector>

namespace map {

// A label's text shaped with its font and letter spacing, laid out in a box whose top left is
// (0, 0): wrapped at the label's maximum width (at spaces) with every line centred when
// `wrap`, else on one line.
struct LabelText {
    std::vector<QGlyphRun> runs;
    QSizeF size;
    // Of the first line, for text that sits on a line.
    qreal ascent = 0;
    qreal descent = 0;

    static LabelText shape(const Label& label, bool wrap);
};

// One glyph of a one-line text, left to right as shown.
struct LineGlyph {
    int run = 0;
    int index = 0;
    qreal x = 0;
    // The glyph's baseline, as laid out (a mark may sit off it).
    qreal y = 0;
    qreal advance = 0;
};

// The glyphs of a one-line text in the order they are shown, each with its advance.
std::vector<LineGlyph> glyphsInOrder(const LabelText& text);

} // namespace map
