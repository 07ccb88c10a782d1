/*
 * Defines the app's named colours as function-local statics built from hex text, plus a
 * red-to-yellow gradient indexed by year. `colorForYear` clamps years at both ends and turns a
 * year in between into a fraction, and `mix` blends red and yellow by that fraction.
 */
#include "ui/Colors.h"

namespace ui {

const QColor& Colors::red()
{
    // A function-local static is built once, on the first call, and the same object is returned
    // every time after.
    static const QColor color = colorFromHex(QStringLiteral("#D43433"));
    return color;
}

const QColor& Colors::yellow()
{
    static const QColor color = colorFromHex(QStringLiteral("#DECD71"));
    return color;
}

const QColor& Colors::translucentBrown()
{
    // The hex text gives an opaque colour, and its alpha is then lowered to 0.4.
    static const QColor color = [] {
        QColor c = colorFromHex(QStringLiteral("#452126"));
        c.setAlphaF(0.4f);
        return c;
    }();
    return color;
}

const QColor& Colors::darkRed()
{
    static const QColor color = colorFromHex(QStringLiteral("#D02B29"));
    return color;
}

const QColor& Colors::paleYellow()
{
    static const QColor color = colorFromHex(QStringLiteral("#FFEEA5"));
    return color;
}

const QColor& Colors::brightRed()
{
    static const QColor color = colorFromHex(QStringLiteral("#E92D2C"));
    return color;
}

const QColor& Colors::nearBlack()
{
    static const QColor color = colorFromHex(QStringLiteral("#181E24"));
    return color;
}

const QColor& Colors::lightGray()
{
    static const QColor color = QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f);
    return color;
}

QColor Colors::colorForYear(qint64 year, qint64 from, qint64 to)
{
    // `to` is checked before `from`, so when from >= to any year at or past `to` gets yellow.
    if (year >= to)
        return yellow();
    if (year <= from)
        return red();
    // Both differences as integers, then divided in double precision (beyond the 64-bit range,
    // which no year reaches, as doubles).
    qint64 offset = 0;
    qint64 span = 0;
    // Past this point from < year < to, so span is positive. When a difference overflows 64 bits,
    // the fraction is computed in doubles.
    if (__builtin_sub_overflow(year, from, &offset) || __builtin_sub_overflow(to, from, &span))
        return mix((double(year) - double(from)) / (double(to) - double(from)));
    // Example: year 1950 from 1900 to 2000 gives t = 0.5, and the red channel becomes (212 + 222)
    // / 2 = 217 out of 255.
    return mix(double(offset) / double(span));
}

QColor Colors::mix(double t)
{
    // The exact ends return the shared colours unchanged, without float rounding.
    if (t == 0.0)
        return red();
    if (t == 1.0)
        return yellow();
    const QColor& a = red();
    const QColor& b = yellow();
    if (!a.isValid() || !b.isValid())
        return red();
    // Each channel, alpha included, moves linearly from red's value to yellow's value as t goes
    // from 0 to 1.
    auto channel = [t](double from, double to) { return float(from + t * (to - from)); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()), channel(a.alphaF(), b.alphaF()));
}

} // namespace ui
