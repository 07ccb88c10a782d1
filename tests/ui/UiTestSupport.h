#pragma once

#include "kit/View.h"
#include "kit/Window.h"
#include "ui/Components/AlertView.h"

#include <QList>

#include <memory>

namespace uitest {

// A phone window (390 x 844, safe-area insets top 47 and bottom 34), shown and made key.
std::unique_ptr<kit::Window> makeKeyWindow();

// The toast banners that are direct subviews of `host`, oldest first.
QList<ui::AlertView*> banners(const QWidget* host);

// How opaque a widget is shown right now (its opacity effect), 1 without one.
qreal shownOpacity(const QWidget* widget);

// True when the two colours differ by at most `tolerance` in each channel.
bool near(const QColor& a, const QColor& b, int tolerance = 3);

} // namespace uitest
