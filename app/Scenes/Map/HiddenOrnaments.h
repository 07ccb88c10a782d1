#pragma once

#include "map/OrnamentOptions.h"

namespace app {

// The app's maps show no ornaments: the logo and the attribution button are moved well outside
// the view, the scale bar and the compass are hidden; everything else stays as in `options`.
// (A style whose data's licence asks for attribution brings the map's attribution button back;
// the built-in basemap's public-domain data does not.)
inline map::OrnamentOptions hiddenOrnaments(map::OrnamentOptions options)
{
    constexpr QPointF outside{-1000, 0};
    options.logo.margins = outside;
    options.attributionButton.margins = outside;
    options.scaleBar.visible = false;
    options.compass.visible = false;
    return options;
}

} // namespace app
