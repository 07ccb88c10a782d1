#include "ui/Colors.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <limits>

namespace ui {
namespace {

bool isAlphanumeric(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// The code point that starts at `i`, and its length in UTF-16 units.
std::pair<char32_t, qsizetype> codePointAt(QStringView s, qsizetype i)
{
    if (QChar::isHighSurrogate(s[i].unicode()) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
        return {QChar::surrogateToUcs4(s[i], s[i + 1]), 2};
    return {s[i].unicode(), 1};
}

// The code point that ends just before `end`, and its length in UTF-16 units.
std::pair<char32_t, qsizetype> codePointBefore(QStringView s, qsizetype end)
{
    if (QChar::isLowSurrogate(s[end - 1].unicode()) && end >= 2 && QChar::isHighSurrogate(s[end - 2].unicode()))
        return {QChar::surrogateToUcs4(s[end - 2], s[end - 1]), 2};
    return {s[end - 1].unicode(), 1};
}

// Removes every character that is not a letter or a digit from both ends.
QStringView trimmed(QStringView s)
{
    qsizetype begin = 0;
    while (begin < s.size()) {
        const auto [c, length] = codePointAt(s, begin);
        if (isAlphanumeric(c))
            break;
        begin += length;
    }
    qsizetype end = s.size();
    while (end > begin) {
        const auto [c, length] = codePointBefore(s, end);
        if (isAlphanumeric(c))
            break;
        end -= length;
    }
    return s.mid(begin, end - begin);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads an unsigned 64-bit value in hexadecimal from the start: an optional 0x or 0X, then digits
// up to the first other character. No digit gives 0; too many digits saturate.
quint64 scanHex(QStringView s)
{
    qsizetype i = 0;
    if (s.size() >= 3 && s[0] == QLatin1Char('0') && (s[1] == QLatin1Char('x') || s[1] == QLatin1Char('X'))
        && hexDigit(s[2]) >= 0)
        i = 2;
    quint64 value = 0;
    for (; i < s.size(); ++i) {
        const int digit = hexDigit(s[i]);
        if (digit < 0)
            break;
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            value = std::numeric_limits<quint64>::max();
        else
            value = (value << 4) | quint64(digit);
    }
    return value;
}

// Characters as a reader counts them (grapheme clusters), not UTF-16 units.
int characterCount(QStringView s)
{
    if (s.isEmpty())
        return 0;
    const QString text = s.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

QColor colorFromHex(const QString& hex)
{
    const QStringView text = trimmed(hex);
    const quint64 value = scanHex(text);
    quint64 a = 255, r = 0, g = 0, b = 0;
    switch (characterCount(text)) {
    case 3: // RGB, each digit counting twice
        r = (value >> 8) * 17;
        g = ((value >> 4) & 0xF) * 17;
        b = (value & 0xF) * 17;
        break;
    case 6: // RRGGBB
        r = value >> 16;
        g = (value >> 8) & 0xFF;
        b = value & 0xFF;
        break;
    case 8: // AARRGGBB
        a = value >> 24;
        r = (value >> 16) & 0xFF;
        g = (value >> 8) & 0xFF;
        b = value & 0xFF;
        break;
    default: // opaque black
        break;
    }
    auto channel = [](quint64 v) { return int(qMin<quint64>(v, 255)); };
    return QColor(channel(r), channel(g), channel(b), channel(a));
}

} // namespace ui
