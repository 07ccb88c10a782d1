#pragma once

#include <QColor>
#include <QFont>

#include <optional>

namespace nav {

// How a bar draws one of its texts; an absent value keeps the bar's default.
struct TextAttributes {
    std::optional<QColor> foregroundColor;
    std::optional<QFont> font;
};

} // namespace nav
