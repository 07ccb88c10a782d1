#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace map::detail {

// A colour in CSS notation as style documents write it: #rgb, #rgba, #rrggbb, #rrggbbaa,
// rgb(), rgba(), hsl(), hsla() and the named colours.
std::optional<QColor> parseCssColor(const QString& text);

} // namespace map::detail
