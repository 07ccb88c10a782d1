/*
 * Styles a navigation bar for a dark screen: white regular-font titles at 14 and 34 points, large
 * titles on, and a near-black background. The tint is applied only when one is given.
 */
#include "app/Navigation/DarkBarAppearance.h"

#include "ui/Colors.h"
#include "ui/Fonts.h"

#include "kit/Image.h"
#include "kit/TextMeasurement.h"
#include "navigation/NavigationBar.h"

namespace app {

void applyDarkBarAppearance(nav::NavigationBar& bar, std::optional<QColor> tint)
{
    const QColor white(Qt::white);
    bar.setTitleTextAttributes({white, kit::fontWithSize(ui::Fonts::regular(), 14)});
    bar.setLargeTitleTextAttributes({white, kit::fontWithSize(ui::Fonts::regular(), 34)});
    bar.setPrefersLargeTitles(true);
    if (tint)
        bar.setTintColor(*tint);
    // Empty images remove the bar's own picture and hairline, so only the flat colour set next
    // shows.
    bar.setBackgroundImage(kit::Image());
    bar.setShadowImage(kit::Image());
    bar.setBackgroundColor(ui::Colors::nearBlack());
}

} // namespace app
