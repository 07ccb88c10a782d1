#pragma once

#include <QString>

#include <functional>

namespace kit {

// One choice of an action sheet: its title (already translated), its style and what it does.
struct AlertAction {
    enum class Style { normal, cancel };

    QString title;
    Style style = Style::normal;
    std::function<void()> handler; // may be empty
};

} // namespace kit
