#pragma once

#include <QPointF>

namespace map {

// Where an ornament sits: `margins` (x, y) from the view's corner named for it.
struct Ornament {
    bool visible = true;
    QPointF margins{8, 8};
};

// The view's ornaments: the logo (bottom left), the attribution button (bottom right; a tap
// lists the style's attributions), the scale bar (top left) and the compass (top right,
// shown while the map is turned from north).
struct OrnamentOptions {
    Ornament logo;
    Ornament attributionButton;
    Ornament scaleBar;
    Ornament compass;
};

} // namespace map
