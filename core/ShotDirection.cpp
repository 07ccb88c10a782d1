#include "core/ShotDirection.h"

#include <array>
#include <utility>

namespace core {
namespace {

constexpr std::array<std::pair<ShotDirection, const char16_t*>, 9> kTexts{{
    {ShotDirection::unknown, u"unknown"},
    {ShotDirection::north, u"n"},
    {ShotDirection::northEast, u"ne"},
    {ShotDirection::east, u"e"},
    {ShotDirection::eastSouth, u"es"},
    {ShotDirection::south, u"s"},
    {ShotDirection::southWest, u"sw"},
    {ShotDirection::west, u"w"},
    {ShotDirection::northWest, u"nw"},
}};

} // namespace

QString text(ShotDirection direction)
{
    for (const auto& [value, name] : kTexts) {
        if (value == direction)
            return QString::fromUtf16(name);
    }
    return QStringLiteral("unknown");
}

std::optional<ShotDirection> shotDirectionFromText(QStringView text)
{
    for (const auto& [value, name] : kTexts) {
        if (text == QStringView(name))
            return value;
    }
    return std::nullopt;
}

} // namespace core
