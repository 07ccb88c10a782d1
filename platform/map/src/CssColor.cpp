/*
 * Parses CSS colour text into a QColor: hex forms, the rgb, rgba, hsl and hsla functions,
 * "transparent" and plain lowercase names, which QColor resolves. The input is trimmed and
 * lowercased first, and text over 64 characters is refused. Anything unreadable gives nullopt
 * rather than an invalid colour.
 */
#include "CssColor.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace map::detail {

namespace {

std::optional<QColor> fromHex(QStringView hex)
{
    bool ok = false;
    // Eight hex digits fit a uint; a non-hex character fails here.
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Indices count from the right end: for "abc", nibble(2) is a. Multiplying by 17 widens a
    // digit to a byte, f to 255 and 8 to 136.
    const auto nibble = [&](int index) { return int((value >> (4 * index)) & 0xf) * 17; };
    const auto byte = [&](int index) { return int((value >> (8 * index)) & 0xff); };
    switch (hex.size()) {
    case 3:
        return QColor(nibble(2), nibble(1), nibble(0));
    case 4:
        return QColor(nibble(3), nibble(2), nibble(1), nibble(0));
    case 6:
        return QColor(byte(2), byte(1), byte(0));
    case 8:
        return QColor(byte(3), byte(2), byte(1), byte(0));
    default:
        return std::nullopt;
    }
}

// A channel of rgb(): 0 to 255, or a percentage.
std::optional<double> channel(const QString& text, double full)
{
    bool ok = false;
    const bool percent = text.endsWith(QLatin1Char('%'));
    const double value = (percent ? text.chopped(1) : text).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // E.g. "50%" gives 0.5 and "300" with full 255 gives 1 after clamping.
    return std::clamp(percent ? value / 100.0 : value / full, 0.0, 1.0);
}

std::optional<QColor> fromFunction(const QString& name, const QStringList& arguments)
{
    // A name ending in 'a' takes a fourth, alpha argument, read as 0 to 1 or a percentage.
    const bool withAlpha = name.endsWith(QLatin1Char('a'));
    if (arguments.size() != (withAlpha ? 4 : 3))
        return std::nullopt;
    const auto alpha = withAlpha ? channel(arguments[3], 1.0) : std::optional<double>(1.0);
    if (name.startsWith(QLatin1String("rgb"))) {
        const auto r = channel(arguments[0], 255), g = channel(arguments[1], 255), b = channel(arguments[2], 255);
        if (!r || !g || !b || !alpha)
            return std::nullopt;
        return QColor::fromRgbF(float(*r), float(*g), float(*b), float(*alpha));
    }
    bool ok = false;
    const double hue = arguments[0].toDouble(&ok);
    const auto s = channel(arguments[1], 100), l = channel(arguments[2], 100);
    // Saturation must be written as a percentage.
    if (!ok || !std::isfinite(hue) || !s || !l || !alpha || !arguments[1].endsWith(QLatin1Char('%')))
        return std::nullopt;
    // Wraps the hue into 0 to 360 before scaling to 0 to 1: -90 becomes 270 and then 0.75.
    const double wrapped = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 360.0;
    return QColor::fromHslF(float(wrapped), float(*s), float(*l), float(*alpha));
}

} // namespace

std::optional<QColor> parseCssColor(const QString& input)
{
    const QString text = input.trimmed().toLower();
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    if (text.startsWith(QLatin1Char('#')))
        return fromHex(QStringView(text).mid(1));
    const auto open = text.indexOf(QLatin1Char('('));
    // open > 0 requires a name before the parenthesis.
    if (open > 0 && text.endsWith(QLatin1Char(')'))) {
        const QString name = text.left(open).trimmed();
        if (name != QLatin1String("rgb") && name != QLatin1String("rgba") && name != QLatin1String("hsl")
            && name != QLatin1String("hsla"))
            return std::nullopt;
        QStringList arguments = text.mid(open + 1).chopped(1).split(QLatin1Char(','));
        for (auto& argument : arguments)
            argument = argument.trimmed();
        return fromFunction(name, arguments);
    }
    if (text == QLatin1String("transparent"))
        return QColor(0, 0, 0, 0);
    // Only plain letter names reach QColor, so none of the other forms it reads are accepted here.
    for (const QChar c : text) {
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return std::nullopt;
    }
    const QColor named = QColor::fromString(text);
    return named.isValid() ? std::optional<QColor>(named) : std::nullopt;
}

} // namespace map::detail
