/*
 * Converts shot directions to and from their wire texts through one table of nine pairs, searched
 * linearly both ways. A direction missing from the table gets the "unknown" text. Text lookups
 * compare exactly, as Latin-1 for Qt views and byte by byte for standard views.
 */
#include "core/ShotDirection.h"

#include <array>
#include <utility>

namespace core {
namespace {

constexpr std::array<std::pair<ShotDirection, std::string_view>, 9> kTexts{{
    {ShotDirection::unknown, "unknown"},
    {ShotDirection::north, "n"},
    {ShotDirection::northEast, "ne"},
    {ShotDirection::east, "e"},
    {ShotDirection::eastSouth, "es"},
    {ShotDirection::south, "s"},
    {ShotDirection::southWest, "sw"},
    {ShotDirection::west, "w"},
    {ShotDirection::northWest, "nw"},
}};

} // namespace

QString text(ShotDirection direction)
{
    for (const auto& [value, name] : kTexts) {
        if (value == direction)
            return QString::fromLatin1(name.data(), qsizetype(name.size()));
    }
    // Reached only for a value outside the nine listed enumerators, such as one cast from an
    // integer.
    return QStringLiteral("unknown");
}

std::optional<ShotDirection> shotDirectionFromText(QStringView text)
{
    for (const auto& [value, name] : kTexts) {
        if (text == QLatin1StringView(name.data(), qsizetype(name.size())))
            return value;
    }
    return std::nullopt;
}

std::optional<ShotDirection> shotDirectionFromText(std::string_view text)
{
    for (const auto& [value, name] : kTexts) {
        if (text == name)
            return value;
    }
    return std::nullopt;
}

} // namespace core
