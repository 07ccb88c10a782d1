#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace core {

// The direction a photo was shot in. "es" is east-then-south, the archive's own spelling.
enum class ShotDirection { unknown, north, northEast, east, eastSouth, south, southWest, west, northWest };

// The wire text of a direction: "unknown", "n", "ne", "e", "es", "s", "sw", "w", "nw".
QString text(ShotDirection direction);

// Reads one of the nine texts exactly (case-sensitive); any other text gives nothing.
std::optional<ShotDirection> shotDirectionFromText(QStringView text);
// The same for a text in UTF-8.
std::optional<ShotDirection> shotDirectionFromText(std::string_view text);

} // namespace core
