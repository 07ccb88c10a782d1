#pragma once

#include <QColor>

#include <optional>

namespace nav {
class NavigationBar;
}

namespace app {

// The dark bar of the favourites and the subscriptions flow: white titles in the app's font (14
// points, large titles 34), large titles preferred, no bar image and no hairline, the near-black
// background. `tint` colours the back button and the image bar buttons; absent keeps the default.
void applyDarkBarAppearance(nav::NavigationBar& bar, std::optional<QColor> tint);

} // namespace app
